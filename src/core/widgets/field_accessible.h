#pragma once

#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>

// What a screen reader hears of the kit's one-line text fields (the
// AppTextField family, which carry a `heardName`). Qt Quick's own accessible
// for a text input has two faults here: a field that hides what is typed
// (echoMode Password or PasswordEchoOnEdit) is given no name whatever
// Accessible.name says, so a listener heard an unnamed "password text"; and
// its text, read by anyone on the accessibility bus, is what was typed, the
// password itself. This one names a field by its Accessible.name, else its
// heardName, else its placeholder, and its text and value are what the field
// shows (the mask characters of a hidden one), whatever the field's echo mode
// was when it was first asked for.
// install() puts the factory in place for every such field of the process
// (the kit does it as the application starts).
class FieldAccessible : public QAccessibleObject, public QAccessibleTextInterface {
  public:
    explicit FieldAccessible(QQuickItem *field);

    static void install();
    // Whether the item is a field that hides what is typed.
    [[nodiscard]] static bool hidesText(const QObject *object);

    [[nodiscard]] QWindow *window() const override;
    [[nodiscard]] QAccessibleInterface *parent() const override;
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // The text interface, over what the field shows.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    [[nodiscard]] int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    [[nodiscard]] QString attributes(int offset, int *startOffset, int *endOffset) const override;

  private:
    [[nodiscard]] QQuickItem *field() const { return m_field.data(); }
    [[nodiscard]] QString shown() const;

    QPointer<QQuickItem> m_field;
};
