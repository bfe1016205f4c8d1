pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Security.Types

// The PIN pad over everything while the app is locked. It reads taps and the
// digits and Backspace typed on a keyboard; every key stops here, so nothing
// below sees it.
FocusScope {
    id: root
    objectName: "lockScreen"

    focus: true
    Keys.onPressed: event => event.accepted = lock.typeKey(event.key, event.modifiers, event.text)
    Component.onCompleted: {
        forceActiveFocus()
        lock.prepare()
    }

    LockScreenPresenter { id: lock }

    // Taps never reach what lies below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.surface
    }

    component Key: ItemDelegate {
        id: key
        property string label
        property string iconName
        // What a key showing an icon is heard as.
        property string heard
        property bool empty: false
        Accessible.name: key.label !== "" ? key.label : key.heard
        Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(key)
        implicitWidth: 72
        implicitHeight: 72
        enabled: !empty
        padding: 0
        background: Rectangle {
            radius: width / 2
            visible: !key.empty
            color: key.down ? AppTheme.alpha(AppTheme.primary, 16) : AppTheme.surfaceContainerHigh
        }
        contentItem: Item {
            Text {
                anchors.centerIn: parent
                visible: key.label !== ""
                text: key.label
                font: AppTheme.headlineSmall
                color: AppTheme.onSurface
            }
            AppIcon {
                anchors.centerIn: parent
                visible: key.iconName !== ""
                name: key.iconName
                size: 26
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(320, root.width - 48)
        spacing: 14

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock"
            size: 44
            color: AppTheme.primary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: Localization.t("security.locked_title")
            font: AppTheme.titleLarge
            color: AppTheme.onSurface
        }
        BodyText {
            objectName: "lockMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: lock.message
            font: AppTheme.bodyMedium
            color: lock.error ? AppTheme.error : AppTheme.onSurfaceVariant
            opacity: lock.error ? 1 : 0.8
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            objectName: "pinDots"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            Layout.bottomMargin: 10
            spacing: 16
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    width: 14
                    height: 14
                    radius: 7
                    color: index < lock.typed ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 18)
                }
            }
        }
        GridLayout {
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            rowSpacing: 12
            columnSpacing: 20
            // Digits keep their order under right-to-left, like a phone's pad.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Repeater {
                model: 9
                Key {
                    required property int index
                    objectName: "key" + (index + 1)
                    label: lock.keyLabels[index + 1]
                    onClicked: lock.press(index + 1)
                }
            }
            Key {
                objectName: "keyBiometric"
                empty: !lock.bioAvailable
                iconName: lock.bioAvailable ? "fingerprint" : ""
                heard: Localization.t("security.biometrics")
                onClicked: lock.promptBiometrics()
            }
            Key {
                objectName: "key0"
                label: lock.keyLabels[0]
                onClicked: lock.press(0)
            }
            Key {
                objectName: "keyBackspace"
                iconName: "backspace"
                heard: Localization.t("security.erase_digit")
                onClicked: lock.backspace()
            }
        }
        TextButton {
            objectName: "forgotPin"
            Layout.alignment: Qt.AlignHCenter
            text: Localization.t("security.forgot_pin")
            // Above the lock, which lies above every other popup: raised
            // before it opens, so that its dim covers the keypad too.
            onClicked: Ui.confirm(root, Localization.t("security.forgot_confirm"), {z: 3000},
                                  ok => ok && lock.forgetPin())
        }
    }
}
