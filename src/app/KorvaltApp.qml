import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Security
import Korvalt
// The openers, for whatever drives the window from outside.
import Korvalt.Finance
import Korvalt.Ledger
import Korvalt.Projects
import Korvalt.Tasks
import Korvalt.Timer

// The application's root window: the navigator with the first page by
// session stage (made anew on a language switch), the toast layer, and the
// lock over everything while the app is locked and someone is signed in.
ApplicationWindow {
    id: window

    width: 1180
    height: 780
    minimumWidth: 420
    minimumHeight: 560
    visible: true
    title: "Korvalt"
    color: AppTheme.surface
    font.family: Localization.fontFamily
    font.pixelSize: Math.round(AppText.Body * RootView.textScale)
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onSurface

    // The openers each feature reaches of another, before any page shows.
    Component.onCompleted: {
        AppRoutes.install()
        RootView.attach(window)
    }

    // For pages that open full screens (settings opens clients, notes ...).
    // Who had the keyboard when each pushed page opened: going back gives it
    // back, as closing a sheet does.
    function pushPage(page, properties) {
        PopupRegistry.pagePushed(navigator)
        return navigator.push(page, properties === undefined ? {} : properties)
    }
    function refocusOpener() {
        PopupRegistry.pagesLeft(navigator.depth)
    }
    function popPage() {
        if (navigator.depth > 1) navigator.pop()
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: firstPage
        // The keyboard goes to the page shown (a page focuses its first field).
        focus: true
        // Under the lock screen the app is not drawn, reached by Tab or heard.
        visible: !lockLayer.visible
        // Once the view has settled and focused its page itself.
        onBusyChanged: refocusLater.restart()
        onDepthChanged: refocusLater.restart()
    }
    Timer {
        id: refocusLater
        interval: 0
        onTriggered: if (!navigator.busy) window.refocusOpener()
    }

    FocusScope {
        id: firstPage
        objectName: "firstPage"

        Loader {
            id: pageLoader
            objectName: "pageLoader"
            anchors.fill: parent
            focus: true
            source: RootView.pageUrl
            property string key: RootView.pageKey
            // A new language builds the page from scratch.
            onKeyChanged: { active = false; active = true }
            // The pages pushed over the page before end with it.
            onLoaded: PopupRegistry.firstPageReplaced()
        }
    }

    Connections {
        target: RootView
        function onSignedOut() { navigator.pop(null) }
    }

    // Sheets and dialogs take Escape themselves while open; without one it
    // goes back from a pushed page.
    Shortcut {
        sequence: "Escape"
        enabled: navigator.depth > 1 && PopupRegistry.openCount === 0 && !lockLayer.visible
        onActivated: window.popPage()
    }

    SnackLayer {}
    UpdateDialog {}

    // Modal and topmost, so that it takes every tap and the keyboard focus
    // even while a sheet or dialog is open below it.
    Popup {
        id: lockLayer
        objectName: "lockLayer"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 2000
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: RootView.lockShown
        enter: null
        exit: null
        background: null
        Overlay.modal: Item {}
        contentItem: Loader {
            active: lockLayer.visible
            focus: true
            sourceComponent: LockScreen {}
        }
    }
}
