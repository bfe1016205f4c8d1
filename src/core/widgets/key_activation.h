#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>

class QKeyEvent;

// What makes a focused card, row, tile or button act from the keyboard as a
// tap does: Return, Enter and Space alike, without a modifier and not when
// held down to repeat. Declared inside the item it serves:
//   KeyActivation { onActivated: row.opened(row.uuid) }
// Inside a piece whose children land in an inner item (a card's content),
// target names the item that takes the focus.
// Inside a button it clicks the button on Return and Enter as a tap does
// (checking it first where it checks), and leaves Space to the button.
class KeyActivation : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // The item whose keys it reads; its parent item when not given.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

  public:
    explicit KeyActivation(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] QQuickItem *target() const { return m_item; }
    void setTarget(QQuickItem *target);

    // Whether this key press activates: the keys a tap stands for.
    [[nodiscard]] static bool activates(const QKeyEvent& event);

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void enabledChanged();
    void targetChanged();
    void activated();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QPointer<QQuickItem> m_item;
    bool m_enabled = true;
    bool m_targetGiven = false;
};
