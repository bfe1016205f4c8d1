import QtQuick
import Korvalt.Core
import Korvalt.Projects.Types

// The tasks tab's list. Its footer, the files of the tasks, reads the files
// and the page here: a footer cannot name the tab's ids.
ListView {
    property ProjectFilesModel files
    property Item page
}
