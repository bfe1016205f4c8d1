pragma Singleton
import QtQuick

// Where toasts may float: beside the shell's rail, not over it, and above a
// page's own bottom bar (the ticket composer). Views register their items;
// the toast layer reads them each time a toast shows. Only shown items count.
QtObject {
    // The shell's content beside the rail; null spans the window.
    property Item contentArea: null
    // Bars at the foot of a page that a toast must not cover.
    property var bottomBars: []

    function addBottomBar(item) {
        if (bottomBars.indexOf(item) < 0) bottomBars = bottomBars.concat([item])
    }
    function removeBottomBar(item) {
        bottomBars = bottomBars.filter(bar => bar !== item)
    }
    function clearContentArea(item) {
        if (contentArea === item) contentArea = null
    }
}
