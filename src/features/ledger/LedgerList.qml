import QtQuick
import Korvalt.Ledger

// The ledger tab's list. Its header and rows read the tab's figures and ask
// for sheets here: they cannot name the tab's ids.
ListView {
    property LedgerTabPresenter figures

    signal newEntryAsked()
    signal rulesAsked()
    signal exportAsked()
    signal entryOpened(string uuid)
    signal removeAsked(string uuid)
}
