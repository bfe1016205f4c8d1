pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support

// A new ticket: subject, category, priority, message and up to three images.
// Closes with the new ticket's id once the server has it.
AppSheet {
    id: sheet
    objectName: "newTicketSheet"
    title: Localization.t("support.new")

    // A choice of a fixed list; the selected one is filled.
    component ChoiceChip: CardButton {
        id: chip
        property bool selected: false
        implicitWidth: chipLabel.implicitWidth + 28
        implicitHeight: 36
        hoverEnabled: true
        contentItem: AppText {
            id: chipLabel
            text: chip.text
            role: AppText.BodySmall
            font.weight: chip.selected ? Font.Bold : Font.Medium
            color: chip.selected ? AppTheme.onPrimary : AppTheme.onSurface
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? AppTheme.primary
                 : chip.down ? AppTheme.alpha(AppTheme.onSurface, 12)
                 : chip.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
            border.width: chip.selected ? 0 : 1
            border.color: AppTheme.hairline
            FocusRing { radius: height / 2 + 3; shown: chip.visualFocus }
        }
    }

    NewTicketFormController {
        id: form
        onCreated: ticketId => Ui.closeSheet(sheet, ticketId)
        onImageRefused: message => Ui.showSnack(sheet, message)
    }
    ReportToasts { source: form }
    Binding {
        target: form
        property: "message"
        value: messageField.text
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("support.subject") }
        AppTextField {
            objectName: "subjectField"
            Layout.fillWidth: true
            placeholderText: Localization.t("support.subject_hint")
            maximumLength: form.maxSubjectLength
            onTextEdited: form.subject = text
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("support.category") }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: SupportStyle.categories
                ChoiceChip {
                    required property string modelData
                    objectName: "category_" + modelData
                    text: SupportStyle.categoryLabel(modelData)
                    selected: form.category === modelData
                    onClicked: form.category = modelData
                }
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("support.priority") }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: SupportStyle.priorities
                ChoiceChip {
                    required property string modelData
                    objectName: "priority_" + modelData
                    text: SupportStyle.priorityLabel(modelData)
                    selected: form.priority === modelData
                    onClicked: form.priority = modelData
                }
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("support.message") }
        LimitedTextArea {
            id: messageField
            objectName: "messageField"
            Layout.fillWidth: true
            minimumLines: 4
            maximumLines: 8
            showCounter: false
            maxLength: form.maxMessageLength
            placeholderText: Localization.t("support.message_hint")
        }
    }
    PendingImagesStrip {
        Layout.fillWidth: true
        images: form.images
    }
    TextButton {
        objectName: "attachImageButton"
        iconName: "image"
        text: Localization.t("support.attach_image")
        enabled: form.canAddImage
        onClicked: form.addImage()
    }
    FilledButton {
        objectName: "submitTicketButton"
        Layout.fillWidth: true
        iconName: "send"
        mirrorIcon: true
        text: Localization.t("support.submit")
        busy: form.busy
        enabled: !form.busy
        onClicked: form.submit()
    }
}
