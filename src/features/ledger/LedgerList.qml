import QtQuick
import Korvalt.Ledger

// The ledger tab's list. Its header and rows read the tab's figures and ask
// for sheets here: they cannot name the tab's ids.
ListView {
    // The highlight, never drawn, follows the current row at once: moving or
    // growing to its width at 400 px/s it kept the window drawing for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    property LedgerTabPresenter figures

    signal newEntryAsked()
    signal rulesAsked()
    signal exportAsked()
    signal entryOpened(string uuid)
    signal removeAsked(string uuid)
}
