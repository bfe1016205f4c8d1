// The pages and chips are this sheet's own delegates, built only by its
// own repeaters (on Qt 6.4 a Loader cannot build a bound component).
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Tasks

// One task, new or saved, in three tabs (task, time, extras); a saved task
// also has a read-only overview. Closes with the saved task's uuid.
AppSheet {
    id: sheet
    objectName: "taskFormSheet"
    primaryAction: saveButton

    property string existingUuid
    property string presetProjectUuid
    property var presetDueAt: null

    readonly property real bodyHeight: (sheet.Window.height > 0 ? sheet.Window.height : 800) * 0.56

    title: form.sheetTitle
    scrollable: false

    actions: [
        IconButton {
            objectName: "overviewToggle"
            visible: !form.isNew
            iconName: form.overview ? "edit" : "visibility"
            tip: Localization.t(form.overview ? "tasks.overview_exit" : "tasks.overview")
            onClicked: form.overview = !form.overview
        }
    ]

    TaskFormController {
        id: form
        onSaved: Ui.closeSheet(sheet, form.taskUuid)
        onCloseRequested: Ui.closeSheet(sheet, undefined)
    }
    ReportToasts { source: form }

    Component.onCompleted: {
        form.open(existingUuid, presetProjectUuid, presetDueAt)
        if (form.isNew) focusTitle.start()
    }
    // A new task's title takes the focus once the sheet shows, unless a tab
    // was chosen first.
    Timer {
        id: focusTitle
        interval: 0
        onTriggered: if (!form.tabSwitched && sheet.titleField) sheet.titleField.forceActiveFocus()
    }
    // Called by the opener once the sheet has closed.
    function sheetClosed() { form.sheetClosed() }

    property Item titleField: null
    readonly property TaskFormController formState: form

    SheetTabs {
        objectName: "taskFormTabs"
        Layout.fillWidth: true
        visible: !form.overview
        index: form.selectedTab
        labels: [Localization.t("tasks.tab_task"), Localization.t("tasks.tab_time"), Localization.t("tasks.tab_extras")]
        onChanged: index => form.selectedTab = index
    }

    Flickable {
        id: body
        objectName: "taskFormBody"
        Layout.fillWidth: true
        // Out to the sheet's edges: the scroll bar runs in the sheet's
        // margin, beside the fields instead of over their ends.
        Layout.leftMargin: -sheet.padding
        Layout.rightMargin: -sheet.padding
        Layout.preferredHeight: sheet.bodyHeight
        Layout.maximumHeight: sheet.bodyHeight
        clip: true
        contentWidth: width
        contentHeight: pages.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // Keyed by the page: each tab and the overview is built anew when it
        // shows, and starts at the top.
        ColumnLayout {
            id: pages
            x: sheet.padding
            width: body.width - 2 * sheet.padding
            spacing: 0
            Repeater {
                model: form.page === TaskFormController.TaskPage ? 1 : 0
                delegate: taskTab
                onItemAdded: body.contentY = 0
            }
            Repeater {
                model: form.page === TaskFormController.TimePage ? 1 : 0
                delegate: timeTab
                onItemAdded: body.contentY = 0
            }
            Repeater {
                model: form.page === TaskFormController.ExtrasPage ? 1 : 0
                delegate: extrasTab
                onItemAdded: body.contentY = 0
            }
            Repeater {
                model: form.page === TaskFormController.OverviewPage ? 1 : 0
                delegate: overviewTab
                onItemAdded: body.contentY = 0
            }
        }
    }

    FilledButton {
        id: saveButton
        objectName: "taskSaveButton"
        Layout.fillWidth: true
        text: Localization.t("common.save")
        enabled: !form.busy
        busy: form.busy
        onClicked: form.save()
    }

    component ChoiceChip: Rectangle {
        id: chip
        property string label
        property color tone: AppTheme.primary
        property bool selected: false
        property bool coloured: true
        signal tapped
        implicitWidth: chipText.implicitWidth + 24
        implicitHeight: 34
        radius: 17
        color: selected ? AppTheme.alpha(coloured ? tone : AppTheme.primary, 16) : "transparent"
        border.width: selected ? 0 : 1
        border.color: AppTheme.hairline
        activeFocusOnTab: true
        // Heard as a choice named by its label, the chosen one checked.
        Accessible.role: Accessible.RadioButton
        // Heard after the caption above the chips ("Priority: Low").
        Accessible.name: caption.text !== "" ? Localization.t("common.field_value", {cap: caption.text, val: chip.label}) : chip.label
        FieldCaption { id: caption; field: chip; adjacent: true }
        Accessible.checkable: true
        Accessible.checked: chip.selected
        Accessible.focusable: true
        Accessible.onPressAction: chip.tapped()
        Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(chip)
        Keys.onSpacePressed: chip.tapped()
        Keys.onReturnPressed: chip.tapped()
        FocusRing { radius: 19; shown: chip.activeFocus }
        Text {
            id: chipText
            anchors.centerIn: parent
            text: chip.label
            font: AppTheme.labelMedium
            color: chip.selected ? (chip.coloured ? chip.tone : AppTheme.primary) : AppTheme.alpha(AppTheme.onSurface, 55)
        }
        TapArea {
            onTapped: chip.tapped()
        }
    }

    Component {
        id: taskTab
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            FieldLabel { text: Localization.t("tasks.name") }
            AppTextField {
                id: titleInput
                objectName: "taskTitleField"
                Layout.fillWidth: true
                text: form.title
                onTextEdited: form.title = text
                Component.onCompleted: sheet.titleField = titleInput
            }
            FieldLabel { text: Localization.t("tasks.project") }
            SearchablePicker {
                objectName: "taskProjectPicker"
                Layout.fillWidth: true
                title: Localization.t("tasks.project")
                value: form.projectUuid === "" ? null : form.projectUuid
                options: form.projectPickerOptions
                onPicked: value => form.projectUuid = value === null ? "" : value
            }
            FieldLabel { text: Localization.t("tasks.priority") }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: TaskLabels.priorityChoices()
                    ChoiceChip {
                        required property var modelData
                        objectName: "priorityChip" + modelData.value
                        label: modelData.label
                        tone: modelData.tone
                        selected: form.priority === modelData.value
                        onTapped: form.priority = modelData.value
                    }
                }
            }
            FieldLabel { text: Localization.t("tasks.status") }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: TaskLabels.statusChoices()
                    ChoiceChip {
                        required property var modelData
                        objectName: "statusChip" + modelData.value
                        label: modelData.label
                        tone: modelData.tone
                        selected: form.status === modelData.value
                        onTapped: form.status = modelData.value
                    }
                }
            }
            CopyableFieldLabel {
                Layout.fillWidth: true
                text: Localization.t("tasks.note")
                copyText: function () { return form.note }
            }
            LimitedTextArea {
                id: noteArea
                objectName: "taskNoteField"
                Layout.fillWidth: true
                maxLength: 2000
                minimumLines: 1
                maximumLines: 2
                showCounter: false
                text: form.note
                Connections {
                    target: noteArea.area
                    function onTextChanged() { if (noteArea.area.text !== form.note) form.note = noteArea.area.text }
                }
            }
            BodyText {
                objectName: "noteCounter"
                Layout.alignment: Qt.AlignRight
                text: TaskForms.quietCounter(noteArea.area.length, 2000)
                visible: text !== ""
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 45)
            }
        }
    }

    Component {
        id: timeTab
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 6
                    FieldLabel { text: Localization.t("tasks.due") }
                    RowLayout {
                        OutlinedButton {
                            objectName: "taskDueButton"
                            Layout.fillWidth: true
                            iconName: "calendar_today"
                            text: form.dueText !== "" ? form.dueText : Localization.t("common.select")
                            onClicked: Ui.pickDate(sheet, form.dueAt, day => { if (day) form.dueAt = day })
                        }
                        IconButton {
                            objectName: "taskDueClear"
                            visible: form.dueText !== ""
                            iconName: "close"
                            iconSize: 18
                            tip: Localization.t("common.clear")
                            onClicked: form.dueAt = null
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 6
                    FieldLabel { text: Localization.t("tasks.estimate") }
                    IntField {
                        objectName: "taskEstimateField"
                        Layout.fillWidth: true
                        maxDigits: 6
                        persianDigits: Localization.rtl
                        LayoutMirroring.enabled: false
                        horizontalAlignment: TextInput.AlignLeft
                        text: form.estimateText
                        onTextChanged: form.estimateText = text
                    }
                }
            }
            FieldLabel { text: Localization.t("tasks.repeat") }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: TaskForms.repeatChoices()
                    ChoiceChip {
                        required property var modelData
                        objectName: "repeatChip" + modelData.value
                        coloured: false
                        label: modelData.label
                        selected: form.repeat === modelData.value
                        onTapped: form.repeat = modelData.value
                    }
                }
            }
            BodyText {
                objectName: "repeatHint"
                visible: form.repeats
                Layout.fillWidth: true
                text: Localization.t("tasks.repeat_hint")
                wrapMode: Text.Wrap
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 50)
            }
            AppCard {
                objectName: "trackedTimeCard"
                visible: form.hasTimeCard
                Layout.fillWidth: true
                padding: 12
                implicitHeight: cardRow.implicitHeight + 2 * padding
                RowLayout {
                    id: cardRow
                    width: parent.width
                    spacing: 10
                    AppIcon {
                        name: form.timerIcon
                        color: AppTheme.primary
                    }
                    // Its texts fill it, or the column keeps their width and
                    // the card's row spreads its items over the room left.
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: Localization.t("tasks.tracked_time")
                            elide: Text.ElideRight
                            font: AppTheme.titleSmall
                            color: AppTheme.onSurface
                        }
                        BodyText {
                            Layout.fillWidth: true
                            text: form.sessionsText
                            elide: Text.ElideRight
                            font: AppTheme.bodySmall
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    AppText {
                        objectName: "trackedTotal"
                        visible: form.hasTrackedTime
                        text: form.totalText
                        role: AppText.BodyLarge
                        font.bold: true
                        color: form.timerOnTask ? AppTheme.primary : AppTheme.onSurface
                    }
                    IconButton {
                        objectName: "addTimeButton"
                        visible: form.canAddTime
                        iconName: "more_time"
                        tip: Localization.t("timer.manual_entry")
                        onClicked: Routes.open("timer.manual-time", sheet, {projectUuid: form.savedProjectUuid, presetTaskUuid: form.taskUuid})
                    }
                }
            }
            Repeater {
                model: form.entries
                TapRow {
                    id: entryRow
                    required property string uuid
                    required property string note
                    required property string shortDateText
                    required property string durationText
                    Layout.fillWidth: true
                    onClicked: Routes.open("timer.manual-time", sheet, {projectUuid: form.savedProjectUuid, existing: uuid})
                    FocusRing { anchors.margins: 1; shown: entryRow.visualFocus }
                    contentItem: RowLayout {
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText {
                                Layout.fillWidth: true
                                text: entryRow.note !== "" ? entryRow.note : Localization.t("timer.no_note")
                                role: AppText.Body
                                font.italic: entryRow.note === ""
                                color: entryRow.note !== "" ? AppTheme.onSurface : AppTheme.alpha(AppTheme.onSurface, 45)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignLeft
                            }
                            BodyText { text: entryRow.shortDateText; font: AppTheme.bodySmall; color: AppTheme.onSurfaceVariant }
                        }
                        BodyText { text: entryRow.durationText; font: AppTheme.bodyMedium; color: AppTheme.onSurface }
                        AppIcon { name: "edit"; size: 16; color: AppTheme.onSurfaceVariant }
                    }
                }
            }
        }
    }

    Component {
        id: extrasTab
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            CopyableFieldLabel {
                Layout.fillWidth: true
                text: Localization.t("tasks.checklist")
                copyText: function () { return form.checklistCopyText() }
            }
            Repeater {
                model: form.checklist
                RowLayout {
                    id: itemRow
                    required property int index
                    required property var modelData
                    Layout.fillWidth: true
                    CheckBox {
                        objectName: "checklistBox" + itemRow.index
                        checked: itemRow.modelData.done
                        onToggled: form.setChecklistDone(itemRow.index, checked)
                    }
                    BodyText {
                        Layout.fillWidth: true
                        text: itemRow.modelData.text
                        wrapMode: Text.Wrap
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurface
                        horizontalAlignment: Text.AlignLeft
                    }
                    IconButton {
                        iconName: "close"
                        iconSize: 18
                        tip: Localization.t("common.delete")
                        onClicked: form.removeChecklistItem(itemRow.index)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                AppTextField {
                    objectName: "checklistInput"
                    Layout.fillWidth: true
                    placeholderText: Localization.t("tasks.checklist_add")
                    text: form.checklistDraft
                    onTextEdited: form.checklistDraft = text
                    onAccepted: form.addChecklistDraft()
                }
                IconButton {
                    objectName: "checklistAdd"
                    iconName: "add"
                    tip: Localization.t("common.add")
                    onClicked: form.addChecklistDraft()
                }
            }
            TaskAttachmentsSection {
                Layout.fillWidth: true
                Layout.topMargin: 8
                uuid: form.taskUuid
                attachments: form.attachments
                onChanged: list => form.setAttachmentsValue(list)
            }
        }
    }

    Component {
        id: overviewTab
        TaskOverview {
            Layout.fillWidth: true
            form: sheet.formState
        }
    }
}
