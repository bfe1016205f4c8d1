#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

class QQmlEngine;
class QJSEngine;

// The holders below take a parent, with no default: this Qt's QML engine
// prefers a default constructor to create() and would make a copy of its
// own that C++ never sees.

// A counter; each increase asks the visible list to focus its search field.
class SearchFocusRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int value READ value NOTIFY valueChanged)

  public:
    explicit SearchFocusRequest(QObject *parent) : QObject(parent) {}
    static SearchFocusRequest *create(QQmlEngine *, QJSEngine *);
    [[nodiscard]] int value() const { return m_value; }
    // Gives the new value.
    Q_INVOKABLE int request();

  signals:
    void valueChanged();

  private:
    int m_value = 0;
};

// A notice for the sign-in screen (why the account was signed out). An empty
// text is a notice too: the account was disabled without a reason.
class SessionNoticeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)

  public:
    explicit SessionNoticeController(QObject *parent) : QObject(parent) {}
    static SessionNoticeController *create(QQmlEngine *, QJSEngine *);
    [[nodiscard]] const std::optional<QString>& notice() const { return m_notice; }
    [[nodiscard]] bool hasNotice() const { return m_notice.has_value(); }
    [[nodiscard]] QString noticeText() const { return m_notice.value_or(QString()); }
    void set(std::optional<QString> notice);
    Q_INVOKABLE void clear() { set(std::nullopt); }

  signals:
    void noticeChanged();

  private:
    std::optional<QString> m_notice;
};

SearchFocusRequest& searchFocusRequestProvider();
SessionNoticeController& sessionNoticeProvider();
