import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The Jalali month sheet of pickDate under fa: Saturday first, Persian
// digits; done closes the sheet with the chosen day at local midnight.
AppSheet {
    id: sheet

    property date initialDate: new Date(NaN)

    title: Localization.t("common.select_date")

    DatePickerModel {
        id: picker
        jalali: true
        initialDate: sheet.initialDate
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        IconButton {
            objectName: "previousMonth"
            tip: Localization.t("calendar.previous_month")
            iconName: "chevron_right"
            LayoutMirroring.enabled: false
            onClicked: picker.previousMonth()
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: 40
            Row {
                anchors.centerIn: parent
                spacing: 4
                Text {
                    objectName: "monthTitle"
                    text: picker.title
                    font: AppTheme.titleMedium
                    color: AppTheme.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppIcon {
                    name: "arrow_drop_down"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            TapArea {
                onTapped: Ui.pickYearMonth(sheet, true, picker.month, picker.year, picker.showYearMonthPair)
            }
        }
        IconButton {
            objectName: "nextMonth"
            tip: Localization.t("calendar.next_month")
            iconName: "chevron_left"
            LayoutMirroring.enabled: false
            onClicked: picker.nextMonth()
        }
    }

    DateGrid {
        objectName: "dateGrid"
        Layout.fillWidth: true
        model: picker
        onDayClicked: day => picker.selectDay(day)
        onChosen: done.clicked()
    }

    FilledButton {
        id: done
        objectName: "pickDone"
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: Localization.t("common.done")
        enabled: picker.hasSelection
        onClicked: if (picker.hasSelection) Ui.closeSheet(sheet, picker.result())
    }
}
