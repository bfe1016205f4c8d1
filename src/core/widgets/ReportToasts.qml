import QtQuick
import Korvalt.Core

// Shows what a screen's or sheet's object reports, as toasts on this item's
// window: its failed(key) and done(key) signals carry translation keys. The
// object never sees the window; the view places one of these beside it.
Item {
    id: reports

    // The object whose reports are shown.
    property QtObject source: null
    // Whether the toast stands above the bottom chrome; undefined lets the host decide.
    property var aboveChrome: undefined

    function show(key: string) {
        const options = reports.aboveChrome === undefined ? {} : {aboveChrome: reports.aboveChrome}
        Ui.showSnack(reports, Localization.t(key), options)
    }

    visible: false

    Connections {
        target: reports.source
        ignoreUnknownSignals: true
        function onFailed(key: string) { reports.show(key) }
        function onDone(key: string) { reports.show(key) }
    }
}
