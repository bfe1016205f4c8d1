#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

// The name a screen reader gives a card, tile or row that has no text of its
// own: the texts it shows, in the order they stand, joined by commas (its
// title, then its figures). Icons, hidden texts and what its own buttons and
// fields say (they are heard on their own) are left out. It follows the
// texts as they change, and the content as it is built again.
class ContentName : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

  public:
    explicit ContentName(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    [[nodiscard]] QString text() const { return m_text; }

    // The texts shown under item as one name (what text follows).
    [[nodiscard]] static QString of(const QQuickItem *item);

  signals:
    void targetChanged();
    void textChanged();

  private slots:
    void update();

  private:
    void scheduleScan();
    void scan();
    void refresh();
    void watch(QQuickItem *item);

    QPointer<QQuickItem> m_target;
    QString m_text;
    QList<QMetaObject::Connection> m_watched;
    bool m_scanQueued = false;
    // Whether the target was shown when its name was last gathered.
    bool m_shown = false;
};
