import QtQuick
import Korvalt.Core
import Korvalt.Projects.Types

// The milestones tab's list. Its header and cards read the milestones here
// and report a tap through opened(uuid) and a long press through
// deleteAsked(uuid): a delegate cannot name the tab's ids.
ListView {
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    property MilestonesModel rows

    signal opened(string uuid)
    signal deleteAsked(string uuid)

    model: rows
}
