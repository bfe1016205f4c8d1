import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// The search box of every list: reports the text 220 ms after the last key,
// at once on Enter and on clear. A new `value` from the owner replaces the
// text without reporting it.
Item {
    id: root

    property string value
    property string hint
    property real padding: 0
    property alias field: input

    signal changed(string text)

    implicitWidth: 320
    implicitHeight: input.implicitHeight + 2 * padding

    onValueChanged: if (value !== input.text) input.text = value

    TextField {
        id: input
        objectName: "searchInput"
        Accessible.name: input.placeholderText
        Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(input)
        anchors.fill: parent
        anchors.margins: root.padding
        text: root.value
        placeholderText: root.hint !== "" ? root.hint : Localization.t("common.search")
        placeholderTextColor: AppTheme.alpha(AppTheme.onSurface, 40)
        color: AppTheme.onSurface
        selectionColor: AppTheme.alpha(AppTheme.primary, 30)
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.round(15 * AppTheme.textScale)
        leftPadding: Localization.rtl ? (clearButton.visible ? 44 : 16) : 46
        rightPadding: Localization.rtl ? 46 : (clearButton.visible ? 44 : 16)
        topPadding: 12
        bottomPadding: 12
        topInset: 0
        bottomInset: 0
        inputMethodHints: Qt.ImhNoPredictiveText
        cursorDelegate: TextCursor {}

        onTextEdited: debounce.restart()
        onAccepted: root.report()

        background: Rectangle {
            implicitHeight: 48
            radius: 14
            color: AppTheme.alpha(AppTheme.onSurface, 5)
            border.width: input.activeFocus ? 1.6 : 0
            border.color: AppTheme.primary
        }

        AppIcon {
            name: "search"
            size: 22
            color: AppTheme.alpha(AppTheme.onSurface, 50)
            anchors.verticalCenter: parent.verticalCenter
            x: Localization.rtl ? parent.width - width - 14 : 14
        }
        IconButton {
            id: clearButton
            objectName: "searchClear"
            visible: input.text !== ""
            iconName: "close"
            iconSize: 18
            tip: Localization.t("common.filter_clear")
            anchors.verticalCenter: parent.verticalCenter
            x: Localization.rtl ? 4 : parent.width - width - 4
            onClicked: root.clearText()
        }
    }

    Timer {
        id: debounce
        interval: 220
        onTriggered: root.changed(input.text)
    }

    function report() {
        debounce.stop()
        root.changed(input.text)
    }
    function clearText() {
        input.clear()
        report()
    }
}
