import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// The body of the format choice that ExportChoice.pickExportFormat opens;
// a choice closes the sheet with the format.
AppSheet {
    id: sheet

    // Empty: the standard hint.
    property string hint

    title: Localization.t("reports.export_options")
    padding: 24
    spacing: 0

    Text {
        objectName: "exportHint"
        Layout.fillWidth: true
        text: sheet.hint !== "" ? sheet.hint : Localization.t("reports.export_format_hint")
        color: AppTheme.alpha(AppTheme.onSurface, 60)
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.round(13 * AppTheme.textScale) // 12.5, rounded: pixel sizes are whole
        lineHeight: 1.7
        wrapMode: Text.Wrap
    }
    Item {
        implicitHeight: 16
    }
    ExportFormatButtons {
        Layout.fillWidth: true
        onPick: format => Ui.closeSheet(sheet, format)
    }
}
