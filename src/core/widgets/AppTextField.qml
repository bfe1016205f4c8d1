import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// The theme's text field: filled with the card colour, rounded 14, a hairline
// border that turns primary (1.6) while focused and the error colour on error.
TextField {
    id: field

    property bool error: false
    // The text after the last formatted edit (formatters compare against it).
    property string lastText

    // Heard by the caption above it, or else by its placeholder. A field
    // that hides what is typed is named through this (Qt Quick drops its
    // Accessible.name), so a form names any field here.
    property string heardName: caption.text !== "" ? caption.text : field.placeholderText
    Accessible.name: field.heardName
    FieldCaption { id: caption; field: field }
    // Not heard while a sheet or dialog lies over it.
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(field)

    font.family: AppTheme.fontFamily
    font.pixelSize: Math.round(15 * AppTheme.textScale)
    color: AppTheme.onSurface
    placeholderTextColor: AppTheme.alpha(AppTheme.onSurface, 35)
    selectionColor: AppTheme.alpha(AppTheme.primary, 30)
    selectedTextColor: AppTheme.onSurface
    // Empty, the cursor stands where the interface's lines start (the window
    // mirrors it under right to left); typed text aligns by its own direction.
    horizontalAlignment: text.length === 0 ? TextInput.AlignLeft : undefined
    leftPadding: 16
    rightPadding: 16
    topPadding: 14
    bottomPadding: 14
    topInset: 0
    bottomInset: 0
    cursorDelegate: TextCursor {}

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 50
        radius: 14
        color: AppTheme.card
        border.width: field.activeFocus ? 1.6 : 1
        border.color: field.error ? AppTheme.error : field.activeFocus ? AppTheme.primary : AppTheme.hairline
    }
}
