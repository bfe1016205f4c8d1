import QtQuick
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// What a project's milestones tab and its scope-change section share: the
// row list's questions and reports, its sheet and its delete with undo.
Item {
    id: section

    // The row list, whose failed(key) reports are shown and whose questions
    // are asked here.
    required property ProjectPartRows rows
    required property Item page
    required property string projectUuid
    // The add and edit sheet's file in this module, opened with {projectUuid, existing}.
    required property string sheetFile

    function showForm(existing: string) {
        Ui.showAppSheet(section.page, Ui.component(Qt.resolvedUrl(section.sheetFile)),
                        {projectUuid: section.projectUuid, existing: existing})
    }
    function askDelete(uuid: string) { section.rows.askDelete(uuid) }

    visible: false

    ReportToasts { source: section.rows }
    Connections {
        target: section.rows
        function onDeleted(undo) {
            Ui.showSnack(section.page, Localization.t("common.deleted"),
                         {actionLabel: Localization.t("common.undo"), onAction: () => undo.restore()})
        }
    }
    Connections {
        target: section.rows.question
        function onAsked(message: string, destructive: bool) {
            Ui.confirm(section.page, message, section.rows.question.dialogOptions(destructive),
                       yes => section.rows.question.answer(yes === true))
        }
    }
}
