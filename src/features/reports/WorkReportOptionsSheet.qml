import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// What the work report holds; each switch writes into the report at once.
AppSheet {
    id: sheet
    objectName: "workReportOptionsSheet"

    // The reports presenter the switches write into.
    property var report: null

    title: Localization.t("reports.export_options")

    SwitchDelegate {
        objectName: "optTaskTime"
        Layout.fillWidth: true
        text: Localization.t("reports.opt_task_time")
        Accessible.name: Localization.t("reports.opt_task_time")
        checked: sheet.report ? sheet.report.includeTaskTime : true
        onToggled: if (sheet.report) sheet.report.includeTaskTime = checked
        contentItem: ColumnLayout {
            BodyText { text: Localization.t("reports.opt_task_time"); font: AppTheme.bodyLarge; color: AppTheme.onSurface; Layout.fillWidth: true; horizontalAlignment: Text.AlignLeft }
            BodyText { text: Localization.t("reports.opt_task_time_sub"); font: AppTheme.bodySmall; color: AppTheme.onSurfaceVariant; Layout.fillWidth: true; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignLeft }
        }
    }
    SwitchDelegate {
        objectName: "optTotalTime"
        Layout.fillWidth: true
        text: Localization.t("reports.opt_total_time")
        Accessible.name: Localization.t("reports.opt_total_time")
        checked: sheet.report ? sheet.report.includeTotalTime : true
        onToggled: if (sheet.report) sheet.report.includeTotalTime = checked
    }
    SwitchDelegate {
        objectName: "optIncome"
        Layout.fillWidth: true
        text: Localization.t("reports.opt_income")
        Accessible.name: Localization.t("reports.opt_income")
        checked: sheet.report ? sheet.report.includeIncome : true
        onToggled: if (sheet.report) sheet.report.includeIncome = checked
        contentItem: ColumnLayout {
            BodyText { text: Localization.t("reports.opt_income"); font: AppTheme.bodyLarge; color: AppTheme.onSurface; Layout.fillWidth: true; horizontalAlignment: Text.AlignLeft }
            BodyText { text: Localization.t("reports.opt_income_sub"); font: AppTheme.bodySmall; color: AppTheme.onSurfaceVariant; Layout.fillWidth: true; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignLeft }
        }
    }
    ExportFormatButtons {
        Layout.fillWidth: true
        onPick: format => Ui.closeSheet(sheet, format)
    }
}
