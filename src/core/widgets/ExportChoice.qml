import QtQuick
import Korvalt.Core
import Korvalt.Kit

// Asks PDF or CSV in a bottom sheet. A screen holds one (ExportChoice { id:
// exportChoice }) and calls pickExportFormat; callback(format) gets
// ExportFormat.Pdf or ExportFormat.Csv, or undefined when the sheet is
// dismissed (the caller then does nothing). An empty hint gives the standard one.
QtObject {
    function pickExportFormat(context, hint, callback) {
        return Ui.showAppSheet(context, sheetComponent, {hint: hint || ""}, callback)
    }

    property Component sheetComponent: Component { ExportFormatSheet {} }
}
