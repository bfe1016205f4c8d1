import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// A project's milestones, dragged into order by their handles, checked
// against a fixed budget, moved one status on by their buttons.
Item {
    id: root
    objectName: "projectMilestonesTab"

    property string projectUuid
    required property Item page

    MilestonesModel {
        id: milestones
        projectUuid: root.projectUuid
        onIncomeFormRequested: projectUuid => Routes.open("finance.income-form", root.page, {presetProjectUuid: projectUuid})
    }
    ProjectPartSection {
        id: part
        rows: milestones
        page: root.page
        projectUuid: root.projectUuid
        sheetFile: "ProjectMilestoneSheet.qml"
    }
    function showForm(existing: string) { part.showForm(existing) }

    EmptyState {
        objectName: "milestonesEmpty"
        anchors.centerIn: parent
        visible: milestones.count === 0
        icon: "flag"
        title: Localization.t("milestones.empty")
        subtitle: Localization.t("milestones.empty_sub")
        actionLabel: Localization.t("milestones.new")
        onAction: part.showForm("")
    }

    MilestoneList {
        id: list
        objectName: "milestoneList"
        anchors.fill: parent
        anchors.margins: 16
        visible: milestones.count > 0
        clip: true
        spacing: 12
        rows: milestones
        onOpened: uuid => part.showForm(uuid)
        onDeleteAsked: uuid => part.askDelete(uuid)
        // Room under the last card for the add button.
        footer: Item { width: 1; height: 88 }
        header: Item {
            id: sumHeader
            readonly property MilestoneList view: ListView.view as MilestoneList
            width: view.width
            height: view.rows.showSumCheck ? sumRow.implicitHeight + 12 : 0
            visible: view.rows.showSumCheck
            RowLayout {
                id: sumRow
                objectName: "sumCheck"
                width: parent.width
                spacing: 8
                AppIcon {
                    name: sumHeader.view.rows.sumOk ? "check_circle" : "warning"
                    size: 18
                    color: sumHeader.view.rows.sumOk ? "#15803D" : "#B45309"
                }
                AppText {
                    objectName: "sumText"
                    Layout.fillWidth: true
                    text: sumHeader.view.rows.sumText
                    role: AppText.BodySmall
                    font.weight: Font.DemiBold
                    lineHeight: 1.7
                    wrapMode: Text.Wrap
                    color: sumHeader.view.rows.sumOk ? "#15803D" : "#B45309"
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        moveDisplaced: Transition { NumberAnimation { properties: "y"; duration: 120 } }
        move: Transition { NumberAnimation { properties: "y"; duration: 120 } }

        delegate: CardButton {
            id: card
            required property int index
            required property string uuid
            required property string title
            required property string number
            required property string statusLabel
            required property color statusColor
            required property string amountText
            required property string dueText
            required property bool canAdvance
            property int dragFrom: -1
            readonly property MilestoneList view: ListView.view as MilestoneList

            objectName: "milestone-" + uuid
            width: view.width
            padding: 16
            z: handleDrag.active ? 10 : 0
            onClicked: view.opened(uuid)
            onPressAndHold: view.deleteAsked(uuid)
            Keys.onDeletePressed: view.deleteAsked(uuid)
            // The keyboard's way to reorder.
            Keys.onPressed: event => {
                if (!(event.modifiers & Qt.AltModifier)) return
                if (event.key === Qt.Key_Up && index > 0) { view.rows.reorder(index, index - 1); event.accepted = true }
                if (event.key === Qt.Key_Down && index < view.rows.count - 1) { view.rows.reorder(index, index + 1); event.accepted = true }
            }
            background: Rectangle {
                radius: 16
                color: handleDrag.active ? AppTheme.surfaceContainerHigh : AppTheme.surfaceContainer
                FocusRing { shown: card.visualFocus }
            }
            contentItem: ColumnLayout {
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 15
                        color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.12)
                        AppText {
                            anchors.centerIn: parent
                            text: card.number
                            role: AppText.BodySmall
                            font.weight: Font.Bold
                            color: card.statusColor
                        }
                    }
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
                    Item {
                        id: handle
                        objectName: "dragHandle"
                        implicitWidth: 28
                        implicitHeight: 28
                        AppIcon {
                            anchors.centerIn: parent
                            name: "drag_indicator"
                            size: 20
                            color: AppTheme.alpha(AppTheme.onSurface, 40)
                        }
                        DragHandler {
                            id: handleDrag
                            target: null
                            yAxis.enabled: true
                            xAxis.enabled: false
                            onActiveChanged: {
                                if (active) card.dragFrom = card.index
                                else if (card.dragFrom >= 0) {
                                    const from = card.dragFrom
                                    card.dragFrom = -1
                                    card.view.rows.reorder(from, card.index)
                                }
                            }
                            onCentroidChanged: {
                                if (!active) return
                                const p = card.view.contentItem.mapFromItem(null, centroid.scenePosition.x, centroid.scenePosition.y)
                                const to = card.view.indexAt(card.view.width / 2, p.y)
                                if (to >= 0 && to !== card.index) card.view.rows.previewMove(card.index, to)
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 8
                    AppText {
                        visible: card.amountText !== ""
                        text: card.amountText
                        role: AppText.Body
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                    Item { Layout.fillWidth: true; implicitHeight: 1 }
                    AppText {
                        visible: card.dueText !== ""
                        text: card.dueText
                        role: AppText.BodySmall
                        color: AppTheme.alpha(AppTheme.onSurface, 50)
                    }
                    // Tonal: the step forward, quieter than the page's own actions.
                    FilledButton {
                        objectName: "advanceButton"
                        visible: card.canAdvance
                        fillColor: AppTheme.secondaryContainer
                        textColor: AppTheme.onSecondaryContainer
                        implicitHeight: 36
                        leftPadding: 14
                        rightPadding: 14
                        text: Localization.t("milestones.mark_next")
                        font.pixelSize: Math.round(AppText.BodySmall * AppTheme.textScale)
                        onClicked: card.view.rows.advance(card.uuid)
                    }
                }
            }
        }
    }

    AddFab {
        objectName: "milestoneFab"
        visible: milestones.count > 0
        margin: 20
        iconName: "add"
        text: Localization.t("milestones.new")
        onClicked: part.showForm("")
    }
}
