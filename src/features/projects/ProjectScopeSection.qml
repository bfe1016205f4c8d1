pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// Work asked for beyond the agreed scope: proposed, then approved (with the
// offer to move the due date) or rejected; deleted with undo.
ColumnLayout {
    id: root
    objectName: "projectScopeSection"

    property string projectUuid
    required property Item page

    spacing: 12

    ScopeChangesModel {
        id: changes
        projectUuid: root.projectUuid
    }
    ProjectPartSection {
        id: part
        rows: changes
        page: root.page
        projectUuid: root.projectUuid
        sheetFile: "ProjectScopeSheet.qml"
    }
    function showForm(existing: string) { part.showForm(existing) }

    SectionHeader {
        objectName: "scopeHeader"
        Layout.fillWidth: true
        title: Localization.t("scope.title")
        actionLabel: Localization.t("scope.new")
        onAction: part.showForm("")
    }
    AppText {
        visible: changes.count === 0
        Layout.fillWidth: true
        text: Localization.t("scope.empty_sub")
        role: AppText.BodySmall
        lineHeight: 1.8
        wrapMode: Text.Wrap
        color: AppTheme.alpha(AppTheme.onSurface, 55)
        horizontalAlignment: Text.AlignLeft
    }
    Rectangle {
        objectName: "scopeWarning"
        visible: changes.showWarning
        Layout.fillWidth: true
        implicitHeight: warningRow.implicitHeight + 24
        radius: 14
        color: Qt.rgba(0xF5 / 255, 0x9E / 255, 0x0B / 255, 0.10)
        RowLayout {
            id: warningRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon { name: "warning"; size: 20; color: "#F59E0B" }
            AppText {
                Layout.fillWidth: true
                text: Localization.t("scope.free_worked_warning")
                role: AppText.BodySmall
                font.weight: Font.DemiBold
                lineHeight: 1.7
                wrapMode: Text.Wrap
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
    Repeater {
        model: changes
        delegate: CardButton {
            id: card
            required property string uuid
            required property string title
            required property string description
            required property string statusLabel
            required property color statusColor
            required property string costText
            required property string daysText
            required property bool proposed
            objectName: "scope-" + uuid
            Layout.fillWidth: true
            padding: 16
            onClicked: part.showForm(uuid)
            onPressAndHold: part.askDelete(uuid)
            Keys.onDeletePressed: part.askDelete(uuid)
            background: Rectangle {
                radius: 16
                color: AppTheme.surfaceContainer
                FocusRing { shown: card.visualFocus }
            }
            contentItem: ColumnLayout {
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    AppText {
                        Layout.fillWidth: true
                        text: card.title
                        role: AppText.BodyLarge
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    StatusChip { label: card.statusLabel; chipColor: card.statusColor }
                }
                AppText {
                    visible: card.description !== ""
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: card.description
                    role: AppText.BodySmall
                    lineHeight: 1.8
                    wrapMode: Text.Wrap
                    color: AppTheme.alpha(AppTheme.onSurface, 65)
                    horizontalAlignment: Text.AlignLeft
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    spacing: 8
                    StatusChip { visible: card.costText !== ""; label: card.costText; chipColor: "#1DB954" }
                    StatusChip { visible: card.daysText !== ""; label: card.daysText; chipColor: "#3B82F6" }
                    Item { Layout.fillWidth: true; implicitHeight: 1 }
                    IconButton {
                        objectName: "rejectButton"
                        visible: card.proposed
                        iconName: "close"
                        tip: Localization.t("scope.status_rejected")
                        onClicked: changes.reject(card.uuid)
                    }
                    IconButton {
                        objectName: "approveButton"
                        visible: card.proposed
                        iconName: "check"
                        iconColor: "#1DB954"
                        tip: Localization.t("scope.status_approved")
                        onClicked: changes.approve(card.uuid)
                    }
                }
            }
        }
    }
}
