import QtQuick
import Korvalt.Finance

// The list of a finance tab. Its rows reach the tab's state here: a delegate
// cannot name the tab's ids, and a row naming the tab's own file would make
// the two files need each other.
ListView {
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    property FinanceListPresenter presenter
    property FinanceScreenPresenter screen
    property int tab
}
