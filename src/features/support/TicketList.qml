import QtQuick
import Korvalt.Kit

// The list of tickets. Its cards ask for their conversation through
// threadRequested(ticketId): a delegate cannot name the screen's ids.
RefreshListView {
    signal threadRequested(var ticketId)
}
