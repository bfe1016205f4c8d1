import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// PDF or CSV side by side, for screens that offer the choice inline.
// pick(format) gets ExportFormat.Pdf or ExportFormat.Csv.
RowLayout {
    id: root

    signal pick(int format)

    spacing: 10

    FilledButton {
        objectName: "exportPdf"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: "picture_as_pdf"
        text: Localization.t("reports.export_action")
        onClicked: root.pick(ExportFormat.Pdf)
    }
    OutlinedButton {
        objectName: "exportCsv"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: "table_chart"
        text: Localization.t("reports.export_csv")
        onClicked: root.pick(ExportFormat.Csv)
    }
}
