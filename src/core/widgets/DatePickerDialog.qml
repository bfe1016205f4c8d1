import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// The Gregorian date dialog of pickDate outside fa: 1 January 2015 to
// 1 January 2040, the initial date (or today) chosen at first.
AppDialog {
    id: dialog

    property date initialDate: new Date()

    width: 360
    defaultButton: doneButton
    padding: 20
    topPadding: 8
    bottomPadding: 8

    DatePickerModel {
        id: picker
        jalali: false
        initialDate: dialog.initialDate
    }

    header: ColumnLayout {
        spacing: 2
        Text {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            text: Localization.t("common.select_date")
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
        }
        Text {
            objectName: "selectionText"
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 10
            Layout.fillWidth: true
            // A long weekday and month ("Wednesday, December 16, 2026") wraps
            // inside the dialog rather than running past its edge.
            wrapMode: Text.Wrap
            text: picker.selectionText
            font: AppTheme.headlineSmall
            color: AppTheme.onSurface
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.hairline
        }
    }

    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
                implicitHeight: 40
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "monthTitle"
                        text: picker.title
                        font: AppTheme.titleSmall
                        color: AppTheme.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppIcon {
                        name: "arrow_drop_down"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                TapArea {
                    onTapped: Ui.pickYearMonth(dialog, false, picker.month, picker.year, picker.showYearMonthPair)
                }
            }
            IconButton {
                objectName: "previousMonth"
                tip: Localization.t("calendar.previous_month")
                iconName: dialog.mirrored ? "chevron_right" : "chevron_left"
                enabled: picker.canGoBack
                onClicked: picker.previousMonth()
            }
            IconButton {
                objectName: "nextMonth"
                tip: Localization.t("calendar.next_month")
                iconName: dialog.mirrored ? "chevron_left" : "chevron_right"
                enabled: picker.canGoForward
                onClicked: picker.nextMonth()
            }
        }
        DateGrid {
            objectName: "dateGrid"
            Layout.fillWidth: true
            model: picker
            onDayClicked: day => picker.selectDay(day)
            onChosen: doneButton.clicked()
        }
    }

    footer: DialogButtons {
        TextButton {
            text: Localization.t("common.cancel")
            onClicked: dialog.close()
        }
        TextButton {
            id: doneButton
            objectName: "pickDone"
            text: Localization.t("common.done")
            enabled: picker.hasSelection
            onClicked: if (picker.hasSelection) dialog.answer(picker.result())
        }
    }
}
