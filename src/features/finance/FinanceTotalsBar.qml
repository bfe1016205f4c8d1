import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// A list tab's totals: label over value blocks that wrap, and the export
// button, which asks PDF or CSV first.
Rectangle {
    id: bar
    objectName: "financeTotalsBar"

    // [{label, value, color}], values already formatted.
    property var items: []

    signal exportChosen(int format)

    implicitHeight: row.implicitHeight + 28
    radius: 18
    color: AppTheme.card
    border.color: AppTheme.hairline
    border.width: 1

    ExportChoice { id: exportChoice }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        Flow {
            // Takes what the button leaves, and wraps in it.
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            spacing: 18
            Repeater {
                model: bar.items
                Column {
                    required property var modelData
                    bottomPadding: 8
                    spacing: 2
                    AppText {
                        text: parent.modelData.label
                        role: AppText.LabelSmall
                        color: AppTheme.alpha(AppTheme.onSurface, 50)
                    }
                    AppText {
                        objectName: "totalsValue"
                        text: parent.modelData.value
                        role: AppText.Body
                        font.weight: Font.Bold
                        color: parent.modelData.color !== "" ? parent.modelData.color : AppTheme.onSurface
                    }
                }
            }
        }
        PdfExportButton {
            objectName: "financeExport"
            Layout.alignment: Qt.AlignVCenter
            onPressed: exportChoice.pickExportFormat(bar, "", format => { if (format !== undefined) bar.exportChosen(format) })
        }
    }
}
