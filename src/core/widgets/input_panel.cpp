/*
 * Turns the platform input method's state into a height that QML can bind to. Changes of
 * visibility and of the keyboard's rectangle both lead to update(), which stores and announces the
 * height when it differs; the cursor's blink time is not stored but read from the style hints on
 * request.
 */
#include "core/widgets/input_panel.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QStyleHints>

#include <algorithm>

InputPanel *InputPanel::create(QQmlEngine *, QJSEngine *) {
    return new InputPanel;
}

InputPanel::InputPanel(QObject *parent) : QObject(parent) {
    QInputMethod *method = QGuiApplication::inputMethod();
    connect(method, &QInputMethod::visibleChanged, this, &InputPanel::update);
    connect(method, &QInputMethod::keyboardRectangleChanged, this, &InputPanel::update);
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            &InputPanel::cursorBlinkChanged);
    update();
}

int InputPanel::cursorBlink() const {
    return std::max(0, QGuiApplication::styleHints()->cursorFlashTime() / 2);
}

void InputPanel::update() {
    const QInputMethod *method = QGuiApplication::inputMethod();
    const qreal height = method->isVisible() ? method->keyboardRectangle().height() : 0;
    // qFuzzyCompare does not work against 0, the height while hidden, so both sides are shifted by
    // 1.
    if (qFuzzyCompare(height + 1, m_height + 1)) return;
    m_height = height;
    emit heightChanged();
}

#include "moc_input_panel.cpp"
