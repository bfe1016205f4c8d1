pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance.Types

// The clients who owe money; a tap copies a payment reminder, the chat
// button sends it through WhatsApp.
AppCard {
    id: card
    objectName: "financeReceivables"

    property FinanceSummaryPresenter summary

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            AppText {
                Layout.fillWidth: true
                text: Localization.t("finance.receivables")
                role: AppText.BodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
            AppText {
                visible: rows.count > 0
                text: Localization.t("finance.receivables_hint")
                role: AppText.Caption
                color: AppTheme.alpha(AppTheme.onSurface, 50)
            }
        }
        AppText {
            objectName: "receivablesEmpty"
            visible: rows.count === 0
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            text: Localization.t("finance.receivables_empty")
            role: AppText.BodySmall
            lineHeight: 1.7
            wrapMode: Text.Wrap
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            id: rows
            model: card.summary ? card.summary.receivables : null
            CopyTap {
                id: entry
                objectName: "receivableRow"
                required property int index
                required property string name
                required property string phone
                required property string amountText
                required property bool late
                required property string subtitle
                required property bool canMessage
                Layout.fillWidth: true
                implicitHeight: line.implicitHeight + 16
                borderRadius: 12
                copyText: () => card.summary.reminderText(entry.index)

                RowLayout {
                    id: line
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 12
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 12
                        color: entry.copied ? AppTheme.alpha("#1DB954", 12)
                             : !entry.late ? AppTheme.alpha("#F59E0B", 12) : AppTheme.alpha(AppTheme.error, 12)
                        CopyTickIcon {
                            anchors.centerIn: parent
                            copied: entry.copied
                            size: 20
                            icon: entry.late ? "notifications_active" : "schedule"
                            color: entry.late ? AppTheme.error : "#B45309"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: entry.name
                            role: AppText.Body
                            font.weight: Font.DemiBold
                            color: AppTheme.onSurface
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: entry.subtitle
                            role: AppText.Caption
                            color: entry.late ? AppTheme.error : AppTheme.alpha(AppTheme.onSurface, 50)
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    AppText {
                        text: entry.amountText
                        role: AppText.Body
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                    IconButton {
                        objectName: "receivableWhatsapp"
                        visible: entry.canMessage
                        iconName: "chat"
                        iconSize: 20
                        iconColor: "#1DB954"
                        tip: Localization.t("clients.send_whatsapp")
                        onClicked: Ui.showReport(card, Messaging.openWhatsapp(entry.phone, card.summary.reminderText(entry.index)))
                    }
                }
            }
        }
    }
}
