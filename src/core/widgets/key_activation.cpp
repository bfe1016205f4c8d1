#include "core/widgets/key_activation.h"

#include <QKeyEvent>

void KeyActivation::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    emit enabledChanged();
}

bool KeyActivation::activates(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
    // The keypad's Enter comes with the keypad's modifier.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const int key = event.key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void KeyActivation::setTarget(QQuickItem *target) {
    m_targetGiven = true;
    if (target == m_item) return;
    if (m_item) m_item->removeEventFilter(this);
    m_item = target;
    if (m_item) m_item->installEventFilter(this);
    emit targetChanged();
}

void KeyActivation::componentComplete() {
    if (!m_targetGiven) setTarget(qobject_cast<QQuickItem *>(parent()));
}

bool KeyActivation::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_item || !m_enabled) return false;
    if (event->type() != QEvent::KeyPress || !activates(*static_cast<QKeyEvent *>(event)))
        return false;
    if (!m_item->isVisible() || !m_item->isEnabled()) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool button = m_item->inherits("QQuickAbstractButton");
    // A button clicks on Space by itself; Return and Enter click it the same
    // way: checked as a tap checks it, then clicked.
    if (button && key->key() == Qt::Key_Space) return false;
    event->accept();
    if (button) {
        const bool checkable = m_item->property("checkable").toBool();
        const bool exclusiveAndOn =
            m_item->property("autoExclusive").toBool() && m_item->property("checked").toBool();
        if (checkable && !exclusiveAndOn) {
            // toggle() checks it without saying so; a tap says toggled too.
            QMetaObject::invokeMethod(m_item, "toggle");
            QMetaObject::invokeMethod(m_item, "toggled");
        }
        QMetaObject::invokeMethod(m_item, "clicked");
    }
    emit activated();
    return true;
}

#include "moc_key_activation.cpp"
