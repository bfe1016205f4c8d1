import QtQuick
import Korvalt.Core
import Korvalt.Kit

// What a project's milestones tab and its scope-change section share: the
// row model's questions and reports, its sheet and its delete with undo.
Item {
    id: section

    // The row model, whose failed(key) reports are shown, and its question.
    required property QtObject rows
    required property ViewQuestion question
    required property Item page
    required property string projectUuid
    // The store's table the delete removes from.
    required property string table
    // The add and edit sheet, opened with {projectUuid, existing}.
    required property Component sheet

    function showForm(existing: string) {
        Ui.showAppSheet(section.page, section.sheet, {projectUuid: section.projectUuid, existing: existing})
    }
    function askDelete(uuid: string) {
        Ui.confirmDelete(section.page, "", yes => { if (yes) Cascades.removeRecord(section.page, section.table, uuid) })
    }

    visible: false

    ReportToasts { source: section.rows }
    Connections {
        target: section.question
        function onAsked(message: string, destructive: bool) {
            Ui.confirm(section.page, message, {}, yes => section.question.answer(yes === true))
        }
    }
}
