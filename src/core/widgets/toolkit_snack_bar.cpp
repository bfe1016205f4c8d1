/*
 * Plays queued messages one at a time: show fills the queue, and showNext takes from it, either at
 * once or when the single-shot timer runs out. A current id of 0 means nothing is on screen. C++
 * callers and QML share one instance, which is never deleted.
 */
#include "core/widgets/toolkit_snack_bar.h"

#include <QQmlEngine>

ToolkitSnackBar::ToolkitSnackBar(QObject *parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ToolkitSnackBar::showNext);
}

ToolkitSnackBar& toolkitSnackBarProvider() {
    static auto *bar = new ToolkitSnackBar;
    return *bar;
}

ToolkitSnackBar *ToolkitSnackBar::create(QQmlEngine *, QJSEngine *) {
    ToolkitSnackBar *bar = &toolkitSnackBarProvider();
    // Keeps the QML engine from deleting an object that toolkitSnackBarProvider goes on handing
    // out.
    QQmlEngine::setObjectOwnership(bar, QQmlEngine::CppOwnership);
    return bar;
}

void ToolkitSnackBar::show(const QString& message) {
    show(message, kLifetime);
}

void ToolkitSnackBar::show(const QString& message, std::chrono::milliseconds lifetime) {
    m_queue.enqueue(Message{message, lifetime});
    if (m_currentId == 0) showNext();
}

void ToolkitSnackBar::removeAll() {
    m_queue.clear();
    m_timer.stop();
    if (m_currentId == 0) return;
    // Reset before the signal, so that a handler calling show finds nothing on screen and its
    // message appears at once.
    m_currentId = 0;
    m_current = Message{};
    emit currentChanged();
}

void ToolkitSnackBar::showNext() {
    if (m_queue.isEmpty()) {
        if (m_currentId == 0) return;
        m_currentId = 0;
        m_current = Message{};
        emit currentChanged();
        return;
    }
    m_current = m_queue.dequeue();
    // A new id for each message lets QML tell two with the same text apart.
    m_currentId = m_nextId++;
    m_timer.start(m_current.lifetime);
    emit currentChanged();
}

#include "moc_toolkit_snack_bar.cpp"
