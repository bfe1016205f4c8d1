pragma Singleton
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// The openers of the project and client sheets and pages, for every screen
// that offers them. context is any item of the window.
QtObject {
    // Saves a tapped status itself; answers nothing.
    function showProjectStatusPicker(context, projectUuid) {
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("ProjectStatusSheet.qml")), {projectUuid: projectUuid})
    }
    // callback(templateUuid), or callback(null) when dismissed.
    function pickProjectTemplate(context, callback) {
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("ProjectTemplatesSheet.qml")), {},
                               result => callback(typeof result === "string" ? result : null))
    }
    function saveProjectAsTemplate(context, projectUuid) {
        return Ui.showAppSheet(context, Ui.component(Qt.resolvedUrl("ProjectTemplateNamingSheet.qml")), {projectUuid: projectUuid})
    }
    // A null or empty uuid opens the form of a new project.
    function openProjectForm(context, projectUuid) {
        return context.ApplicationWindow.window.pushPage(Ui.component(Qt.resolvedUrl("ProjectFormScreen.qml")), {projectUuid: projectUuid ? projectUuid : ""})
    }
    function openProjectDetail(context, projectUuid) {
        return context.ApplicationWindow.window.pushPage(Ui.component(Qt.resolvedUrl("ProjectDetailScreen.qml")), {projectUuid: projectUuid})
    }

}
