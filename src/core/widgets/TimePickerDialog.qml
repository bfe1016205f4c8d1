import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A 24-hour time chooser: two wheels, hours 00 to 23 and minutes 00 to 59,
// turned by a drag, the mouse wheel or the keys of the focused one (the hours
// have the focus as it opens; Tab goes to the minutes). Closes with
// {hour, minute}, or nothing on cancel.
AppDialog {
    id: dialog

    property int hour: 9
    property int minute: 0

    padding: 20
    defaultButton: doneButton

    TimePickerModel {
        id: time
        hour: dialog.hour
        minute: dialog.minute
    }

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
            objectName: "hourWheel"
            field: TimePickerModel.Hour
            picker: time
            span: 24
            focus: true
            currentIndex: time.hour
            onCurrentIndexChanged: time.hour = currentIndex
            Accessible.name: Localization.t("common.hour")
        }
        Text {
            text: ":"
            font: AppTheme.headlineSmall
            color: AppTheme.onSurface
        }
        Wheel {
            objectName: "minuteWheel"
            field: TimePickerModel.Minute
            picker: time
            span: 60
            currentIndex: time.minute
            onCurrentIndexChanged: time.minute = currentIndex
            Accessible.name: Localization.t("common.minute")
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
            onClicked: dialog.answer({hour: time.hour, minute: time.minute})
        }
    }

    // One wheel: a spin button to the keyboard and a screen reader (the
    // focus and the role are the wrapper's, as Qt Quick gives a Tumbler's
    // own role back to it), a tumbler to the pointer.
    component Wheel: Item {
        id: wheel
        Layout.preferredWidth: 72
        Layout.preferredHeight: 180
        property int span: 24
        property int field: TimePickerModel.Hour
        property TimePickerModel picker: null
        property alias currentIndex: tumbler.currentIndex
        activeFocusOnTab: true
        // Heard as a spin button: its value and range are read from these.
        Accessible.role: Accessible.SpinBox
        Accessible.focusable: true
        readonly property int value: tumbler.currentIndex
        readonly property int from: 0
        readonly property int to: span - 1
        readonly property int stepSize: 1
        Keys.onPressed: event => event.accepted = wheel.picker.moveByKey(wheel.field, event.key)
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: 40
            radius: 12
            color: AppTheme.alpha(AppTheme.primary, 10)
            FocusRing { radius: 15; shown: wheel.activeFocus }
        }
        Tumbler {
            id: tumbler
            anchors.fill: parent
            visibleItemCount: 5
            model: wheel.span
            focusPolicy: Qt.NoFocus
            activeFocusOnTab: false
            Accessible.ignored: true
            WheelHandler {
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                onWheel: event => wheel.picker.turnWheel(wheel.field, event.angleDelta.y)
            }
            delegate: Component {
                Text {
                    required property int index
                    readonly property bool current: Tumbler.tumbler !== null && index === Tumbler.tumbler.currentIndex
                    text: Formats.faDigitsIfFa(String(index).padStart(2, "0"))
                    font.family: AppTheme.fontFamily
                    font.pixelSize: Math.round((current ? 26 : 18) * AppTheme.textScale)
                    font.weight: current ? Font.Bold : Font.Normal
                    color: current ? AppTheme.primary : AppTheme.onSurfaceVariant
                    opacity: Tumbler.tumbler ? 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler.visibleItemCount / 2) : 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.ignored: true
                }
            }
        }
    }
}
