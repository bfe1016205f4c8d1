import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core

// A 24-hour time chooser: two wheels, hours 00 to 23 and minutes 00 to 59.
// Closes with {hour, minute}, or nothing on cancel.
AppDialog {
    id: dialog

    property int hour: 9
    property int minute: 0

    padding: 20
    defaultButton: doneButton

    header: Text {
        leftPadding: 24
        rightPadding: 24
        topPadding: 20
        text: Localization.t("common.select_time")
        font: AppTheme.titleMedium
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignLeft
    }

    contentItem: RowLayout {
        LayoutMirroring.enabled: false
        spacing: 8
        Wheel {
            id: hours
            objectName: "hourWheel"
            span: 24
            currentIndex: dialog.hour
        }
        Text {
            text: ":"
            font: AppTheme.headlineSmall
            color: AppTheme.onSurface
        }
        Wheel {
            id: minutes
            objectName: "minuteWheel"
            span: 60
            currentIndex: dialog.minute
        }
    }

    footer: DialogButtons {
        TextButton {
            text: Localization.t("common.cancel")
            onClicked: dialog.close()
        }
        TextButton {
            id: doneButton
            objectName: "timeDone"
            text: Localization.t("common.done")
            onClicked: dialog.answer({hour: hours.currentIndex, minute: minutes.currentIndex})
        }
    }

    component Wheel: Tumbler {
        Layout.preferredWidth: 72
        Layout.preferredHeight: 180
        visibleItemCount: 5
        model: span
        property int span: 24
        delegate: Component {
            Text {
                required property int index
                readonly property bool current: Tumbler.tumbler !== null && index === Tumbler.tumbler.currentIndex
                text: Formats.faDigitsIfFa(String(index).padStart(2, "0"))
                font.family: AppTheme.fontFamily
                font.pixelSize: (current ? 26 : 18) * AppTheme.textScale
                font.weight: current ? Font.Bold : Font.Normal
                color: current ? AppTheme.primary : AppTheme.onSurfaceVariant
                opacity: Tumbler.tumbler ? 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler.visibleItemCount / 2) : 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: 40
            radius: 12
            z: -1
            color: AppTheme.alpha(AppTheme.primary, 10)
        }
    }
}
