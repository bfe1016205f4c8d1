import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Tasks.Types

// The task as the form now stands, read only.
ColumnLayout {
    id: overview
    objectName: "taskOverview"

    required property TaskFormController form

    spacing: 12

    Text {
        Layout.fillWidth: true
        text: overview.form.title.trim() !== "" ? overview.form.title.trim() : Localization.t("tasks.untitled")
        wrapMode: Text.Wrap
        font: AppTheme.titleLarge
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignLeft
    }
    Flow {
        Layout.fillWidth: true
        spacing: 6
        StatusChip { label: TaskLabels.statusLabel(overview.form.status); chipColor: TaskLabels.statusColor(overview.form.status) }
        StatusChip { label: TaskLabels.priorityLabel(overview.form.priority); chipColor: TaskLabels.priorityColor(overview.form.priority) }
        StatusChip { visible: overview.form.repeats; label: TaskForms.repeatLabel(overview.form.repeat); chipColor: AppTheme.primary }
    }
    AppCard {
        objectName: "overviewFacts"
        Layout.fillWidth: true
        padding: 12
        implicitHeight: facts.implicitHeight + 2 * padding
        // Sized by its rows: the card's own padding already frames them.
        ColumnLayout {
            id: facts
            width: parent.width
            spacing: 8
            Fact { icon: "folder"; label: Localization.t("tasks.project"); value: overview.form.projectTitle !== "" ? overview.form.projectTitle : Localization.t("tasks.no_project") }
            Fact {
                objectName: "overviewDue"
                icon: "event"
                label: Localization.t("tasks.due")
                value: overview.form.dueText !== "" ? overview.form.dueText : Localization.t("common.none")
                valueColor: overview.form.overdue ? (AppTheme.dark ? "#FF8A65" : "#C2410C") : AppTheme.onSurface
            }
            Fact { visible: overview.form.estimateDuration !== ""; icon: "hourglass_empty"; label: Localization.t("tasks.estimate"); value: overview.form.estimateDuration }
            Fact { visible: overview.form.hasTrackedTime; icon: "timer"; label: Localization.t("tasks.tracked_time"); value: overview.form.totalText }
        }
    }
    FieldLabel { visible: overview.form.note.trim() !== ""; text: Localization.t("tasks.note") }
    BodyText {
        visible: overview.form.note.trim() !== ""
        Layout.fillWidth: true
        text: overview.form.note.trim()
        wrapMode: Text.Wrap
        font: AppTheme.bodyMedium
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignLeft
    }
    FieldLabel {
        visible: overview.form.checklist.length > 0
        text: Localization.t("tasks.checklist") + "  ·  " + overview.form.checklistSummary
    }
    Repeater {
        model: overview.form.checklist
        RowLayout {
            id: checkRow
            required property var modelData
            Layout.fillWidth: true
            spacing: 8
            AppIcon {
                name: checkRow.modelData.done ? "check_circle" : "radio_button_unchecked"
                size: 18
                color: checkRow.modelData.done ? (AppTheme.dark ? "#1DB954" : "#15803D") : AppTheme.alpha(AppTheme.onSurface, 35)
            }
            AppText {
                Layout.fillWidth: true
                text: checkRow.modelData.text
                wrapMode: Text.Wrap
                role: AppText.Body
                font.strikeout: checkRow.modelData.done
                color: checkRow.modelData.done ? AppTheme.alpha(AppTheme.onSurface, 50) : AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
    FieldLabel {
        visible: overview.form.entryCount > 0
        text: overview.form.sessionsText
    }
    Repeater {
        model: overview.form.recentEntries
        RowLayout {
            id: entry
            required property string note
            required property string dateText
            required property string durationText
            Layout.fillWidth: true
            spacing: 8
            BodyText { text: entry.dateText; font: AppTheme.bodySmall; color: AppTheme.onSurfaceVariant }
            BodyText {
                Layout.fillWidth: true
                text: entry.note !== "" ? entry.note : Localization.t("timer.no_note")
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
            BodyText { text: entry.durationText; font: AppTheme.bodyMedium; color: AppTheme.onSurface }
        }
    }
    FieldLabel { visible: overview.form.attachments.length > 0; text: Localization.t("tasks.attachments") }
    Repeater {
        model: overview.form.attachments
        AttachmentTile {
            required property var modelData
            Layout.fillWidth: true
            attachment: modelData
        }
    }

    component Fact: RowLayout {
        property string icon
        property string label
        property string value
        property color valueColor: AppTheme.onSurface
        Layout.fillWidth: true
        spacing: 8
        AppIcon { name: parent.icon; size: 18; color: AppTheme.onSurfaceVariant }
        BodyText { Layout.fillWidth: true; text: parent.label; font: AppTheme.bodyMedium; color: AppTheme.onSurfaceVariant; horizontalAlignment: Text.AlignLeft }
        BodyText { objectName: "factValue"; text: parent.value; font: AppTheme.bodyMedium; color: parent.valueColor }
    }
}
