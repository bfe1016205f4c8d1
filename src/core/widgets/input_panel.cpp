#include "input_panel.h"

#include <QGuiApplication>
#include <QInputMethod>

InputPanel *InputPanel::create(QQmlEngine *, QJSEngine *) {
    return new InputPanel;
}

InputPanel::InputPanel(QObject *parent) : QObject(parent) {
    QInputMethod *method = QGuiApplication::inputMethod();
    connect(method, &QInputMethod::visibleChanged, this, &InputPanel::update);
    connect(method, &QInputMethod::keyboardRectangleChanged, this, &InputPanel::update);
    update();
}

void InputPanel::update() {
    const QInputMethod *method = QGuiApplication::inputMethod();
    const qreal height = method->isVisible() ? method->keyboardRectangle().height() : 0;
    if (qFuzzyCompare(height + 1, m_height + 1)) return;
    m_height = height;
    emit heightChanged();
}
