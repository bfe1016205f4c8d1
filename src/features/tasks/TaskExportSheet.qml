// The choice chips are this sheet's own delegates.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Tasks.Types

// Which of the listed tasks to export, and as PDF or CSV. The choice lives
// in the screen, so the sheet opens with the last one.
AppSheet {
    id: sheet
    objectName: "taskExportSheet"

    required property TasksScreenPresenter screenController

    title: Localization.t("tasks.export_title")

    FieldLabel { text: Localization.t("tasks.export_done_filter") }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: sheet.screenController.exportChoiceLabels()
            Rectangle {
                id: chip
                required property int index
                required property string modelData
                readonly property bool selected: sheet.screenController.exportChoice === index
                objectName: "exportChoice" + index
                implicitWidth: chipText.implicitWidth + 28
                implicitHeight: 34
                radius: 17
                color: selected ? AppTheme.alpha(AppTheme.primary, 16) : "transparent"
                border.width: selected ? 0 : 1
                border.color: AppTheme.hairline
                activeFocusOnTab: true
                // Heard as a choice named by its label, the chosen one checked.
                Accessible.role: Accessible.RadioButton
                // After the caption above the chips ("Which tasks: All").
                Accessible.name: caption.text !== "" ? Localization.t("common.field_value", {cap: caption.text, val: chip.modelData})
                                                     : chip.modelData
                FieldCaption { id: caption; field: chip; adjacent: true }
                Accessible.checkable: true
                Accessible.checked: chip.selected
                Accessible.focusable: true
                Accessible.onPressAction: sheet.screenController.exportChoice = chip.index
                KeyActivation { onActivated: sheet.screenController.exportChoice = chip.index }
                FocusRing { radius: 19; shown: chip.activeFocus }
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.modelData
                    font: AppTheme.labelMedium
                    color: chip.selected ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 60)
                }
                TapArea {
                    onTapped: sheet.screenController.exportChoice = chip.index
                }
            }
        }
    }
    ExportFormatButtons {
        Layout.fillWidth: true
        Layout.topMargin: 8
        onPick: format => Ui.closeSheet(sheet, format)
    }
}
