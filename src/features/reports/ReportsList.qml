import QtQuick
import Korvalt.Core
import Korvalt.Reports.Types

// The reports' list. Its header, the filters and the figures, reads the
// report here: a header cannot name the page's ids.
ListView {
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    property ReportsPresenter presenter
}
