import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Dashboard
import Korvalt.Finance
import Korvalt.Projects
import Korvalt.Settings
import Korvalt.Tasks
import Korvalt.Timer
import Korvalt

// The signed-in home: five tabs kept alive side by side, a rail on wide
// windows and a bottom bar on narrow ones, the timer bar, shortcuts and
// back requests.
Page {
    id: shell
    objectName: "homeShell"

    readonly property bool wide: PageFrameMetrics.isWide(width)
    readonly property var destinations: [
        {icon: "space_dashboard", family: "Material Icons Outlined", key: "nav.dashboard"},
        {icon: "folder", family: "Material Icons Outlined", key: "nav.projects"},
        {icon: "check_circle_outline", family: "Material Icons Round", key: "nav.tasks", selectedIcon: "check_circle"},
        {icon: "account_balance_wallet", family: "Material Icons Outlined", key: "nav.finance"},
        {icon: "grid_view", family: "Material Icons Outlined", key: "nav.more"}
    ]

    focus: true
    // Heard by the tab it shows, and not while a sheet or dialog lies over it.
    Accessible.name: Localization.t(shell.destinations[home.tab].key)
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(shell)
    background: Rectangle { color: AppTheme.surface }

    HomeShellPresenter {
        id: home
        page: shell
        // Closed without an answer, the sheet hands on undefined.
        onQuestionDue: Ui.showAppSheet(shell, reminderPrompt, {}, answer => home.remindersAnswered(answer))
    }

    ReportToasts { source: home }
    // A stop or discard from the timer's sheet fails after the sheet closed.
    ReportToasts { source: TimerController; aboveChrome: false }

    Component { id: reminderPrompt; ReminderPromptSheet {} }

    // Runs after the first frame so the shell shows before the work starts.
    Timer {
        interval: 0
        running: true
        onTriggered: home.startUpWork()
    }
    Component.onCompleted: forceActiveFocus()

    function newTask() { TaskSheets.showTaskForm(shell, {}) }
    function toggleTimer() { if (home.toggleTimer()) TimerSheets.showStartTimerSheet(shell, {}) }
    function back() {
        if (home.onBack() === HomeShellPresenter.AskExit)
            Ui.confirm(shell, home.exitMessage(), {}, ok => home.exitAnswered(ok))
    }

    Shortcut { sequences: ["Ctrl+N", "Meta+N"]; enabled: home.shortcutsEnabled; onActivated: shell.newTask() }
    Shortcut { sequences: ["Ctrl+K", "Meta+K"]; enabled: home.shortcutsEnabled; onActivated: home.focusSearch() }
    Shortcut { sequences: ["Ctrl+Shift+T", "Meta+Shift+T"]; enabled: home.shortcutsEnabled; onActivated: shell.toggleTimer() }
    Shortcut { sequences: ["Ctrl+1", "Meta+1"]; enabled: home.shortcutsEnabled; onActivated: home.tab = HomeTab.Dashboard }
    Shortcut { sequences: ["Ctrl+2", "Meta+2"]; enabled: home.shortcutsEnabled; onActivated: home.tab = HomeTab.Projects }
    Shortcut { sequences: ["Ctrl+3", "Meta+3"]; enabled: home.shortcutsEnabled; onActivated: home.tab = HomeTab.Tasks }
    Shortcut { sequences: ["Ctrl+4", "Meta+4"]; enabled: home.shortcutsEnabled; onActivated: home.tab = HomeTab.Finance }
    Shortcut { sequences: ["Ctrl+5", "Meta+5"]; enabled: home.shortcutsEnabled; onActivated: home.tab = HomeTab.More }
    // Desktop back requests: the Back key, Alt+Left, the mouse's back button.
    Shortcut { sequences: home.backKeys; enabled: home.shortcutsEnabled; onActivated: shell.back() }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: shell.back()
    }

    component Destination: ItemDelegate {
        id: dest
        required property int index
        required property var modelData
        // The bottom bar has its own indicator colour; the rail keeps the toolkit's.
        property bool inBar: false
        // The rail or the bar, two levels up.
        readonly property NavSurface surface: parent ? parent.parent as NavSurface : null
        readonly property bool selected: surface !== null && surface.current === index
        objectName: "nav" + index
        // Heard by its label, the shown tab's as selected.
        Accessible.name: Localization.t(dest.modelData.key)
        Accessible.selected: dest.selected
        Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(dest)
        padding: 6
        onClicked: if (surface) surface.chosen(index)
        focusPolicy: Qt.StrongFocus
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                dest.clicked()
                event.accepted = true
            }
        }
        background: Item {
            FocusRing { anchors.margins: 2; radius: 12; shown: dest.visualFocus }
        }
        contentItem: ColumnLayout {
            spacing: 4
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 56
                implicitHeight: 30
                radius: 15
                objectName: "navIndicator"
                color: !dest.selected ? "transparent"
                     : dest.inBar ? AppTheme.alpha(AppTheme.primary, 12) : AppTheme.secondaryContainer
                AppIcon {
                    anchors.centerIn: parent
                    name: dest.selected && dest.modelData.selectedIcon ? dest.modelData.selectedIcon : dest.modelData.icon
                    iconFamily: dest.selected ? "Material Icons Round" : dest.modelData.family
                    size: 22
                    color: dest.selected ? AppTheme.onSecondaryContainer : AppTheme.onSurfaceVariant
                }
            }
            // A long label ("Tableau de bord") wraps inside the rail or its
            // share of the bar instead of running over the page.
            AppText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 0.9
                text: Localization.t(dest.modelData.key)
                // The bar's labels keep their size at any text scale; the
                // rail's take labelMedium, rounded as the theme rounds it.
                font.pixelSize: dest.inBar ? AppText.Caption : AppTheme.labelMedium.pixelSize
                font.weight: Font.DemiBold
                color: dest.selected ? AppTheme.onSurface : AppTheme.onSurfaceVariant
            }
        }
    }

    // A screen of the five, built when its tab is first shown and then kept.
    component TabSlot: Loader {
        required property int tab
        property int current: -1
        active: current === tab || status !== Loader.Null
    }

    // The five screens, each kept once built while the layout switches; a
    // start builds only the one it shows.
    StackLayout {
        id: tabs
        objectName: "homeTabs"
        // Wide, every tab keeps the page body's readable width, its list,
        // search and add button together.
        parent: shell.wide ? wideBody.body : narrowBody
        anchors.fill: parent
        currentIndex: home.tab

        TabSlot { tab: HomeTab.Dashboard; current: home.tab; sourceComponent: Component { DashboardScreen {} } }
        TabSlot { tab: HomeTab.Projects; current: home.tab; sourceComponent: Component { ProjectsScreen {} } }
        TabSlot { tab: HomeTab.Tasks; current: home.tab; sourceComponent: Component { TasksScreen {} } }
        TabSlot { tab: HomeTab.Finance; current: home.tab; sourceComponent: Component { FinanceScreen {} } }
        TabSlot { tab: HomeTab.More; current: home.tab; sourceComponent: Component { SettingsScreen {} } }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        visible: shell.wide

        NavSurface {
            objectName: "navRail"
            Layout.fillHeight: true
            implicitWidth: 96
            color: AppTheme.surface
            current: home.tab
            onChosen: index => home.tab = index
            Column {
                anchors.top: parent.top
                anchors.topMargin: 16
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Repeater {
                    model: shell.wide ? shell.destinations : []
                    Destination { width: 88 }
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: AppTheme.hairline
        }
        // The page body above the bottom chrome, anchored rather than laid
        // out: a layout hidden at its start never places what it holds.
        Item {
            id: wideContent
            Layout.fillWidth: true
            Layout.fillHeight: true
            Component.onCompleted: SnackPlacement.contentArea = wideContent
            Component.onDestruction: SnackPlacement.clearContentArea(wideContent)
            PageFrame {
                id: wideBody
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: wideChromeSlot.top
            }
            Item {
                id: wideChromeSlot
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: shell.wide ? chrome.implicitHeight : 0
            }
        }
    }

    // The bottom chrome, one for both layouts and placed in the slot of the
    // one shown: the timer bar, and under it the navigation bar when narrow.
    // Toasts shown from the shell's page float above it.
    SnackAnchor {
        id: chrome
        parent: shell.wide ? wideChromeSlot : narrowChromeSlot
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        Column {
            width: chrome.width
            ActiveTimerBar { width: parent.width }
            NavSurface {
                objectName: "navBar"
                visible: !shell.wide
                width: parent.width
                height: 68
                color: AppTheme.card
                current: home.tab
                onChosen: index => home.tab = index
                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    Repeater {
                        model: shell.wide ? [] : shell.destinations
                        Destination { Layout.fillWidth: true; inBar: true }
                    }
                }
            }
        }
    }

    Item {
        id: narrowBody
        anchors.fill: parent
        visible: !shell.wide
    }

    footer: Item {
        id: narrowChromeSlot
        implicitHeight: shell.wide ? 0 : chrome.implicitHeight
    }
}
