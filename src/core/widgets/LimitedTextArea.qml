import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core

// A multi-line field styled like AppTextField that holds at most maxLength
// characters (0: no limit) and shows the count below while limited.
ColumnLayout {
    id: root

    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias area: area
    property int maxLength: 0
    property int minimumLines: 3

    spacing: 4

    TextArea {
        id: area
        objectName: "limitedArea"
        Layout.fillWidth: true
        Layout.minimumHeight: root.minimumLines * 15 * AppTheme.bodyLineHeight + 28
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        color: AppTheme.onSurface
        placeholderTextColor: AppTheme.alpha(AppTheme.onSurface, 35)
        selectionColor: AppTheme.alpha(AppTheme.primary, 30)
        wrapMode: TextEdit.Wrap
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        topInset: 0
        bottomInset: 0
        onTextChanged: TextLimit.apply(area, root.maxLength)

        background: Rectangle {
            radius: 14
            color: AppTheme.card
            border.width: area.activeFocus ? 1.6 : 1
            border.color: area.activeFocus ? AppTheme.primary : AppTheme.hairline
        }
    }
    Text {
        objectName: "lengthCounter"
        Layout.alignment: Qt.AlignRight
        visible: root.maxLength > 0
        text: Formats.number(area.length) + " / " + Formats.number(root.maxLength)
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
    }
}
