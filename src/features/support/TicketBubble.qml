pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One message of a conversation: the user's own at the end side in the
// primary colour, staff's at the start side under the "support" label.
// Server texts are shown as plain text.
Item {
    id: root

    property bool fromAdmin: false
    property string body
    property string dateText
    // {id, name, label, mime} per attached image.
    property var attachments: []

    signal openAttachment(var id)

    readonly property color textColor: fromAdmin ? AppTheme.onSurface : "#FFFFFF"
    readonly property real maxContentWidth: Math.max(0, Math.min(420, width - 32) - 28)

    implicitWidth: 200
    implicitHeight: bubble.height

    component Chip: Rectangle {
        id: attachment
        required property var modelData

        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: 28
        radius: 8
        color: AppTheme.alpha(root.textColor, 12)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "image"
                size: 16
                color: root.textColor
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: attachment.modelData.label
                textFormat: Text.PlainText
                role: AppText.Caption
                color: root.textColor
            }
        }
    }

    // Measures the chips in one line, for the bubble's natural width.
    Row {
        id: chipsMeasure
        visible: false
        spacing: 6
        Repeater {
            model: root.attachments
            delegate: Chip {}
        }
    }

    ChatBubbleShape {
        id: bubble
        objectName: "bubbleShape"
        anchors.left: root.fromAdmin ? parent.left : undefined
        anchors.right: root.fromAdmin ? undefined : parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        width: content.width + 28
        height: content.implicitHeight + 20
        color: root.fromAdmin ? AppTheme.surfaceContainerHighest : AppTheme.primary
        fromAdmin: root.fromAdmin
        mirrored: Localization.rtl

        ColumnLayout {
            id: content
            x: 14
            y: 10
            // Whole pixels: a fractional width would wrap the longest line.
            width: Math.min(root.maxContentWidth,
                            Math.ceil(Math.max(root.fromAdmin ? supportLabel.implicitWidth : 0, bodyText.implicitWidth,
                                               chipsMeasure.implicitWidth, dateLabel.implicitWidth)))
            spacing: 6

            AppText {
                id: supportLabel
                objectName: "fromSupportLabel"
                visible: root.fromAdmin
                text: Localization.t("support.from_support")
                role: AppText.Caption
                font.weight: Font.Bold
                color: AppTheme.primary
            }
            AppText {
                id: bodyText
                objectName: "bubbleText"
                Layout.fillWidth: true
                text: root.body
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                role: AppText.Body
                color: root.textColor
            }
            Flow {
                objectName: "attachmentChips"
                Layout.fillWidth: true
                visible: root.attachments.length > 0
                spacing: 6
                Repeater {
                    model: root.attachments
                    delegate: Chip {
                        id: chip
                        objectName: "attachmentChip" + index
                        required property int index
                        activeFocusOnTab: true
                        // Heard as a button named by the file it opens.
                        Accessible.role: Accessible.Button
                        Accessible.name: chipShown.text
                        Accessible.focusable: true
                        Accessible.onPressAction: root.openAttachment(chip.modelData.id)
                        ContentName { id: chipShown; target: chip }
                        Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(chip)
                        Keys.onPressed: event => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                                root.openAttachment(chip.modelData.id)
                                event.accepted = true
                            }
                        }
                        FocusRing {
                            radius: chip.radius + 3
                            shown: chip.activeFocus
                            // Primary would vanish on the user's own primary bubble.
                            border.color: root.fromAdmin ? AppTheme.primary : root.textColor
                        }
                        TapArea { onTapped: root.openAttachment(chip.modelData.id) }
                    }
                }
            }
            AppText {
                id: dateLabel
                objectName: "bubbleDate"
                text: root.dateText
                role: AppText.LabelSmall
                color: AppTheme.alpha(root.textColor, 55)
            }
        }
    }
}
