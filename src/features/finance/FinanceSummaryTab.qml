import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Finance

// The money position over every record, whatever the filter: metric cards,
// who owes what, and the last six Jalali months.
Flickable {
    id: tab
    objectName: "financeSummary"

    FinanceSummaryPresenter { id: summary }

    contentHeight: column.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: tab.width - 32
        spacing: 12

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 12
            columnSpacing: 12
            Repeater {
                model: summary.metrics
                FinanceMetricCard {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.columnSpan: index === 6 ? 2 : 1
                    Layout.preferredWidth: 1
                    label: modelData.label
                    value: modelData.value
                    valueColor: modelData.color
                }
            }
        }

        FinanceReceivablesCard {
            Layout.fillWidth: true
            summary: summary
        }

        FinanceMonthlyChart {
            objectName: "financeChart"
            Layout.fillWidth: true
            summary: summary
        }
    }
}
