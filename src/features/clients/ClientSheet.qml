import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Clients

// One client at the moment it was opened: contacts, messenger chips that
// carry a reminder when they owe, notes, their account with the statement,
// and their projects. Edit and delete sit in the header.
AppSheet {
    id: sheet
    objectName: "clientSheet"

    property string clientUuid
    // The clients page, which outlives the sheet for what follows a close.
    property Item page

    title: sheetModel.name

    ClientSheetPresenter {
        id: sheetModel
        clientUuid: sheet.clientUuid
    }
    ReportToasts { source: sheetModel }

    actions: [
        IconButton {
            objectName: "clientEditButton"
            iconName: "edit"
            tip: Localization.t("common.edit")
            onClicked: Ui.closeSheet(sheet, "edit")
        },
        IconButton {
            objectName: "clientDeleteButton"
            iconName: "delete"
            tip: Localization.t("common.delete")
            onClicked: {
                const uuid = sheet.clientUuid
                const page = sheet.page
                Ui.closeSheet(sheet)
                page.askDelete(uuid)
            }
        }
    ]

    component ContactRow: ItemDelegate {
        id: row
        property string leadingIcon
        property string trailingIcon
        property string value
        Layout.fillWidth: true
        padding: 12
        focusPolicy: Qt.StrongFocus
        Accessible.name: row.value
        background: Rectangle {
            radius: 12
            color: row.down ? AppTheme.alpha(AppTheme.onSurface, 10)
                 : row.hovered ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
            border.width: row.visualFocus ? 2 : 0
            border.color: AppTheme.primary
        }
        contentItem: RowLayout {
            spacing: 14
            AppIcon { name: row.leadingIcon; size: 22; color: AppTheme.onSurfaceVariant }
            AppText {
                Layout.fillWidth: true
                text: row.value
                // Numbers and addresses read left to right in every language.
                LayoutMirroring.enabled: false
                horizontalAlignment: Localization.rtl ? Text.AlignRight : Text.AlignLeft
                role: AppText.BodyLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            AppIcon { name: row.trailingIcon; size: 20; color: AppTheme.primary; followsReading: name === "send" }
        }
    }

    component ChatChip: ItemDelegate {
        id: chip
        Accessible.name: chip.text
        property string iconName
        property color tint
        padding: 8
        leftPadding: 14
        rightPadding: 14
        focusPolicy: Qt.StrongFocus
        background: Rectangle {
            radius: height / 2
            color: AppTheme.alpha(chip.tint, chip.down ? 24 : 14)
            border.width: chip.visualFocus ? 2 : 0
            border.color: AppTheme.primary
        }
        contentItem: RowLayout {
            spacing: 6
            AppIcon { name: chip.iconName; size: 18; color: chip.tint; followsReading: name === "send" }
            Text {
                text: chip.text
                font: AppTheme.labelLarge
                color: AppTheme.onSurface
            }
        }
    }

    ContactRow {
        objectName: "clientPhoneRow"
        visible: sheetModel.phone !== ""
        leadingIcon: "phone"
        trailingIcon: "call"
        value: sheetModel.phone
        onClicked: sheetModel.call()
    }
    Flow {
        objectName: "clientChips"
        Layout.fillWidth: true
        visible: sheetModel.canMessage
        spacing: 8
        ChatChip {
            objectName: "clientWhatsapp"
            text: Localization.t("clients.send_whatsapp")
            iconName: "chat"
            tint: "#1DB954"
            onClicked: sheetModel.openWhatsapp()
        }
        ChatChip {
            objectName: "clientTelegram"
            text: Localization.t("clients.send_telegram")
            iconName: "send"
            tint: "#3B82F6"
            onClicked: sheetModel.openTelegram()
        }
    }
    ContactRow {
        objectName: "clientEmailRow"
        visible: sheetModel.email !== ""
        leadingIcon: "mail"
        trailingIcon: "send"
        value: sheetModel.email
        onClicked: sheetModel.mail()
    }
    Rectangle {
        objectName: "clientNotes"
        Layout.fillWidth: true
        visible: sheetModel.notes !== ""
        implicitHeight: notesText.implicitHeight + 24
        radius: 12
        color: AppTheme.alpha(AppTheme.primary, 6)
        BodyText {
            id: notesText
            anchors.fill: parent
            anchors.margins: 12
            text: sheetModel.notes
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.onSurface
            textFormat: Text.PlainText
        }
    }

    ColumnLayout {
        objectName: "clientAccount"
        Layout.fillWidth: true
        visible: sheetModel.hasAccount
        spacing: 8
        SectionHeader { Layout.fillWidth: true; title: Localization.t("clients.account_section") }
        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            AppIcon {
                objectName: sheetModel.settled ? "clientSettled" : "clientOwes"
                name: sheetModel.settled ? "check_circle" : "account_balance_wallet"
                size: 26
                color: sheetModel.settled ? "#15803D" : AppTheme.error
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "clientBalance"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: sheetModel.balanceText
                    role: AppText.BodyLarge
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                    wrapMode: Text.Wrap
                }
                BodyText {
                    objectName: "clientAccountLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: sheetModel.accountText
                    font: AppTheme.bodySmall
                    color: AppTheme.alpha(AppTheme.onSurface, 60)
                    wrapMode: Text.Wrap
                }
            }
        }
        OutlinedButton {
            objectName: "clientStatementButton"
            iconName: "picture_as_pdf"
            text: Localization.t("clients.statement")
            onClicked: sheetModel.exportStatement()
        }
    }

    ColumnLayout {
        objectName: "clientProjects"
        Layout.fillWidth: true
        visible: sheetModel.projects.length > 0
        spacing: 4
        SectionHeader { Layout.fillWidth: true; title: Localization.t("projects.title") }
        Repeater {
            model: sheetModel.projects
            delegate: ItemDelegate {
                id: projectRow
                required property var modelData
                objectName: "clientProject-" + modelData.uuid
                Layout.fillWidth: true
                padding: 12
                focusPolicy: Qt.StrongFocus
                // Heard by what it shows (the project's name and figures).
                Accessible.name: projectShown.text
                ContentName { id: projectShown; target: projectRow }
                onClicked: {
                    const uuid = projectRow.modelData.uuid
                    const page = sheet.page
                    Ui.closeSheet(sheet)
                    Routes.open("projects.detail", page, {projectUuid: uuid})
                }
                background: Rectangle {
                    radius: 12
                    color: projectRow.down ? AppTheme.alpha(AppTheme.onSurface, 10)
                         : projectRow.hovered ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
                    border.width: projectRow.visualFocus ? 2 : 0
                    border.color: AppTheme.primary
                }
                contentItem: RowLayout {
                    spacing: 14
                    AppIcon { name: "folder"; size: 22; color: AppTheme.primary }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: projectRow.modelData.title
                        role: AppText.BodyLarge
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
