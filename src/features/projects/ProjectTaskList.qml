import QtQuick
import Korvalt.Core
import Korvalt.Projects.Types

// The tasks tab's list. Its footer, the files of the tasks, reads the files
// and the page here: a footer cannot name the tab's ids.
ListView {
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    property ProjectFilesModel files
    property Item page
}
