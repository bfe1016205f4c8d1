#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

// The on-screen keyboard's height while it shows, as the QML singleton
// "InputPanel": sheets and the toast layer lift themselves above it. QML sees
// Qt.inputMethod only as a QObject, so its visibility cannot be bound there.
class InputPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal height READ height NOTIFY heightChanged)
    // How long the text cursor stays lit, then dark: half the desktop's
    // flash time; 0 for a cursor that does not blink.
    Q_PROPERTY(int cursorBlink READ cursorBlink NOTIFY cursorBlinkChanged)

  public:
    static InputPanel *create(QQmlEngine *, QJSEngine *);

    // 0 while the keyboard is hidden.
    [[nodiscard]] qreal height() const { return m_height; }
    [[nodiscard]] int cursorBlink() const;

  signals:
    void heightChanged();
    void cursorBlinkChanged();

  private:
    explicit InputPanel(QObject *parent = nullptr);
    void update();

    qreal m_height = 0;
};
