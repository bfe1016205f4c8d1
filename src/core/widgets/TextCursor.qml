import QtQuick
import Korvalt.Core
import Korvalt.Kit

// The blinking text cursor of the app's fields. It blinks only while its
// field holds the keyboard: a field whose text is set while it does not (a
// search box following the query typed on another page) starts no blinking,
// which would wake the idle app twice a second for a cursor nobody sees.
Rectangle {
    id: cursor

    // A cursor delegate's parent is its field's text input (a one-line
    // field) or text edit (a text area).
    readonly property TextInput input: parent as TextInput
    readonly property TextEdit edit: parent as TextEdit
    readonly property bool editing: cursor.input ? cursor.input.activeFocus && !cursor.input.readOnly
                                  : cursor.edit ? cursor.edit.activeFocus && !cursor.edit.readOnly : false
    readonly property bool selecting: cursor.input ? cursor.input.selectionStart !== cursor.input.selectionEnd
                                    : cursor.edit ? cursor.edit.selectionStart !== cursor.edit.selectionEnd : false
    property bool lit: true

    width: 2
    color: AppTheme.primary
    visible: cursor.editing && !cursor.selecting
    opacity: cursor.lit ? 1 : 0

    // A moving cursor stays lit.
    function moved() {
        cursor.lit = true
        if (blink.interval > 0) blink.restart()
    }
    Connections {
        target: cursor.editing ? cursor.input : null
        function onCursorPositionChanged() { cursor.moved() }
    }
    Connections {
        target: cursor.editing ? cursor.edit : null
        function onCursorPositionChanged() { cursor.moved() }
    }
    Timer {
        id: blink
        running: cursor.editing && interval > 0
        repeat: true
        interval: InputPanel.cursorBlink
        onTriggered: cursor.lit = !cursor.lit
        onRunningChanged: cursor.lit = true
    }
}
