#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <chrono>

class QQmlEngine;
class QJSEngine;

// The second message mechanism, separate from the app's toast host: plain
// messages for PDF export progress and failures and the time entry saved
// when the timer stops. Messages queue and show one after the other, 4 s
// each; callers that want theirs seen at once call removeAll() first.
// Drawn by SnackLayer.qml in the toast's style.
class ToolkitSnackBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ isShown NOTIFY currentChanged)
    Q_PROPERTY(int messageId READ messageId NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)

  public:
    static constexpr std::chrono::milliseconds kLifetime{4000};

    static ToolkitSnackBar *create(QQmlEngine *, QJSEngine *);

    // Queues the message behind the one on screen (shows it when none is).
    Q_INVOKABLE void show(const QString& message);
    void show(const QString& message, std::chrono::milliseconds lifetime);
    // Hides the message on screen and drops the queued ones.
    Q_INVOKABLE void removeAll();

    [[nodiscard]] bool isShown() const { return m_currentId != 0; }
    [[nodiscard]] int messageId() const { return m_currentId; }
    [[nodiscard]] QString message() const { return m_current.text; }
    [[nodiscard]] int queuedCount() const { return static_cast<int>(m_queue.size()); }

  signals:
    void currentChanged();

  private:
    friend ToolkitSnackBar& toolkitSnackBarProvider();
    explicit ToolkitSnackBar(QObject *parent = nullptr);
    void showNext();

    struct Message {
        QString text;
        std::chrono::milliseconds lifetime{0};
    };
    Message m_current;
    int m_currentId = 0;
    int m_nextId = 1;
    QQueue<Message> m_queue;
    QTimer m_timer;
};

ToolkitSnackBar& toolkitSnackBarProvider();
