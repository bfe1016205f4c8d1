import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Kit.Types

// One task card for any list: give it the task's uuid and it reads the
// record itself. With swipeToDelete an end-to-start swipe (leftwards under
// en, rightwards under fa) or a long press deletes it after a question, with
// undo; a tap opens the task form.
SwipeDelegate {
    id: root
    objectName: "task-" + uuid

    property string uuid
    property bool raised: false
    property bool swipeToDelete: true
    // On the board a hold area lies over the card and hands its taps down to
    // the areas below (propagateComposedEvents): these listen only then.
    property bool routedTaps: false
    // The list the card scrolls in: its status menu closes as the list
    // scrolls, which may take the card out of view or hand it another task.
    property Flickable list: null

    readonly property alias tile: card

    TaskTilePresenter { id: card; uuid: root.uuid }
    ReportToasts { source: card }

    padding: 0
    focusPolicy: Qt.StrongFocus
    // Heard by what it shows (its title, then its figures); its done box,
    // status and timer button are heard on their own.
    Accessible.name: shown.text
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    ContentName { id: shown; target: root }
    swipe.enabled: swipeToDelete
    swipe.left: swipeToDelete && Localization.rtl ? deleteBackground : null
    swipe.right: swipeToDelete && !Localization.rtl ? deleteBackground : null
    swipe.onCompleted: root.askDelete(true)

    // Handed another task (the board's lifted card): nothing of the last
    // one's may stay open on it.
    onUuidChanged: closeOpenParts()
    function closeOpenParts() {
        swipe.close()
        statusChip.closeMenu()
    }
    // Let go by its list for another row: nothing of this task's stays open
    // on it, and the keyboard focus it or one of its controls holds goes to
    // the list itself. Not to the list's current row: that row may lie far
    // out of sight, and a focus new to it would scroll the list there.
    function release() {
        closeOpenParts()
        if (list) TabOrder.handFocusBack(root, list)
    }
    // The user scrolling the list closes the menu, as a press outside it
    // does; so does the list taking the card out of its view any other way.
    Connections {
        target: statusChip.menuOpen ? root.list : null
        function onMovementStarted() { statusChip.closeMenu() }
        function onContentYChanged() { root.closeMenuOutOfView() }
        function onContentXChanged() { root.closeMenuOutOfView() }
    }
    function closeMenuOutOfView() {
        const at = statusChip.mapToItem(root.list, 0, 0)
        if (at.y + statusChip.height <= 0 || at.y >= root.list.height
                || at.x + statusChip.width <= 0 || at.x >= root.list.width)
            statusChip.closeMenu()
    }

    onClicked: Routes.open("tasks.task-form", root, {existing: root.uuid})
    onPressAndHold: if (swipeToDelete) root.askDelete(false)
    Keys.onDeletePressed: if (swipeToDelete) root.askDelete(false)
    KeyActivation {}

    // A swipe has already shown the delete colour: it asks plainly whether to
    // go on; a long press or the Delete key asks the destructive question. The
    // answer acts on the task asked about, even when the card shows another by then.
    function askDelete(swiped) {
        const asked = root.uuid
        const answered = ok => {
            if (ok) Cascades.deleteTask(root, asked)
            else if (swiped && root.uuid === asked) root.swipe.close()
        }
        const message = Cascades.taskConfirmMessage(asked)
        if (swiped) Ui.confirm(root, message, {}, answered)
        else Ui.confirmDelete(root, message, answered)
    }

    // A routed tap on no control below opens the task, as a plain tap does.
    PressArea {
        z: -1
        anchors.fill: parent
        active: root.routedTaps
        onClicked: root.clicked()
    }

    Component {
        id: deleteBackground
        // Built by the swipe under the card, its parent.
        Rectangle {
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            radius: 14
            color: AppTheme.error
            AppIcon {
                name: "delete"
                color: AppTheme.onError
                anchors.verticalCenter: parent.verticalCenter
                x: Localization.rtl ? 20 : parent.width - width - 20
            }
        }
    }

    background: Rectangle {
        radius: 14
        color: root.raised ? AppTheme.surfaceContainerHigh : AppTheme.card
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? AppTheme.primary : AppTheme.hairline
        layer.enabled: root.raised
    }

    contentItem: RowLayout {
        spacing: 10

        Item { implicitWidth: 2 }

        // Circular done box.
        AbstractButton {
            id: doneBox
            objectName: "taskDone"
            implicitWidth: 26
            implicitHeight: 26
            focusPolicy: Qt.StrongFocus
            checkable: true
            checked: card.done
            // Heard as a check box named by the task it marks done.
            Accessible.role: Accessible.CheckBox
            Accessible.name: card.title
            Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(doneBox)
            onToggled: card.setDone(checked)
            // Return and Enter check it as Space and a tap do, with the same signals.
            KeyActivation {}
            background: Rectangle {
                radius: 13
                color: card.done ? TaskLabels.statusColor(Domain.TaskStatus.done) : "transparent"
                border.width: doneBox.activeFocus ? 3 : 2
                border.color: doneBox.activeFocus ? AppTheme.primary
                                                  : card.done ? TaskLabels.statusColor(Domain.TaskStatus.done) : AppTheme.outline
            }
            contentItem: AppIcon {
                name: "check"
                size: 18
                visible: card.done
                color: "white"
            }
            PressArea {
                anchors.fill: parent
                active: root.routedTaps
                onClicked: card.toggleDone()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 6

            Text {
                objectName: "taskTitle"
                Layout.fillWidth: true
                text: card.title
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font.family: AppTheme.titleSmall.family
                font.pixelSize: AppTheme.titleSmall.pixelSize
                font.weight: AppTheme.titleSmall.weight
                font.strikeout: card.done
                color: card.done ? AppTheme.alpha(AppTheme.onSurface, 50) : AppTheme.onSurface
            }

            // Each piece is at most a line of the card wide, ending in an
            // ellipsis past it (a long project or time on a board card).
            Flow {
                id: meta
                Layout.fillWidth: true
                spacing: 8

                Rectangle {
                    width: 10
                    height: 10
                    y: 7
                    radius: 5
                    color: card.priorityColor
                }
                StatusMenu {
                    id: statusChip
                    status: card.status
                    onChosen: s => card.chooseStatus(s)
                    PressArea {
                        anchors.fill: parent
                        active: root.routedTaps
                        onClicked: statusChip.openMenu()
                    }
                }
                SmallText {
                    visible: card.projectTitle !== ""
                    width: Math.min(implicitWidth, meta.width)
                    text: card.projectTitle
                }
                SmallText {
                    visible: card.dueText !== ""
                    text: card.dueText
                    color: card.overdue ? AppTheme.error : AppTheme.alpha(AppTheme.onSurface, 60)
                }
                AppIcon {
                    visible: card.repeats
                    name: "repeat"
                    size: 16
                    height: 24
                    color: AppTheme.alpha(AppTheme.onSurface, 60)
                }
                SmallText {
                    visible: card.checklistText !== ""
                    text: card.checklistText
                }
                Row {
                    visible: card.showTime
                    spacing: 2
                    readonly property color tone: card.overEstimate ? AppTheme.error
                                                : card.timed ? AppTheme.primary
                                                : AppTheme.alpha(AppTheme.onSurface, 60)
                    AppIcon { name: card.timeIcon; size: 16; height: 24; color: parent.tone }
                    SmallText {
                        objectName: "taskTime"
                        width: Math.min(implicitWidth, meta.width - 18)
                        text: card.timeText
                        color: parent.tone
                    }
                }
                Row {
                    visible: card.attachmentText !== ""
                    spacing: 2
                    AppIcon { name: "attach_file"; size: 16; height: 24; color: AppTheme.alpha(AppTheme.onSurface, 60) }
                    SmallText { text: card.attachmentText }
                }
            }

            Rectangle {
                objectName: "taskProgress"
                Layout.fillWidth: true
                visible: card.showProgress
                implicitHeight: 3
                radius: 2
                color: AppTheme.alpha(AppTheme.onSurface, 10)
                Rectangle {
                    width: parent.width * card.progress
                    height: parent.height
                    radius: 2
                    x: Localization.rtl ? parent.width - width : 0
                    color: card.overEstimate ? AppTheme.error : AppTheme.primary
                }
            }
        }

        IconButton {
            id: timerButton
            objectName: card.canStopTimer ? "taskStopTimer" : "taskStartTimer"
            visible: card.canStartTimer || card.canStopTimer
            iconName: card.canStopTimer ? "stop_circle" : "play_circle"
            iconColor: card.canStopTimer ? AppTheme.error : AppTheme.primary
            tip: Localization.t(card.canStopTimer ? "timer.stop" : "timer.start")
            onClicked: card.canStopTimer ? Routes.open("timer.stop", root)
                                         : Routes.open("timer.start", root, {taskUuid: root.uuid, presetProjectUuid: card.projectUuid})
            PressArea {
                anchors.fill: parent
                active: root.routedTaps
                onClicked: timerButton.clicked()
            }
        }

        // Without the timer button the text and the progress bar keep the
        // same gap from the card's end side as from its start.
        Item { visible: !timerButton.visible; implicitWidth: 2 }
    }

    component SmallText: Text {
        height: 24
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font: AppTheme.labelMedium
        color: AppTheme.alpha(AppTheme.onSurface, 60)
    }
}
