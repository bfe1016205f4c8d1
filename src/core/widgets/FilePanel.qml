pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Korvalt.Core
import Korvalt.Kit

// The app's own open and save panel, for desktops without a file-chooser
// portal: the folder's path as buttons, its folders then its files, the name
// to save under, the kind of file. FilePanelState decides; this lays it out.
// Tab goes path, list, name field, buttons; Enter opens a folder, chooses a
// file or saves the typed name; Backspace goes up; Escape cancels.
Dialog {
    id: dialog

    property FilePanelState panel: null
    // Whatever had the focus before the panel opened.
    property Item opener: null

    objectName: "filePanel"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    anchors.centerIn: parent
    width: parent ? Math.min(900, parent.width - 48) : 900
    height: parent ? Math.min(700, parent.height - 48) : 700
    padding: 0
    topPadding: 0
    bottomPadding: 0
    closePolicy: Popup.CloseOnEscape
    // Above the toast layer: the panel fills the window, and a toast shown
    // before it opened ("making the PDF") would lie over its buttons.
    z: 1001
    Overlay.modal: Rectangle { color: AppTheme.alpha("#000000", 40) }

    background: Rectangle {
        radius: 20
        color: AppTheme.card
    }

    FolderListModel {
        id: folderModel
        folder: dialog.panel ? dialog.panel.folderUrl : ""
        showDirs: true
        showDotAndDotDot: false
        showHidden: false
        sortField: FolderListModel.Unsorted
    }
    Binding {
        target: dialog.panel ? dialog.panel.rows : null
        property: "source"
        value: folderModel
    }

    header: Item {
        implicitHeight: headerColumn.implicitHeight + 24
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true

        ColumnLayout {
            id: headerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            anchors.topMargin: 20
            spacing: 8

            Text {
                objectName: "filePanelTitle"
                Layout.fillWidth: true
                leftPadding: 8
                text: dialog.panel ? dialog.panel.title : ""
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                horizontalAlignment: Text.AlignLeft
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                IconButton {
                    id: upButton
                    objectName: "filePanelUp"
                    iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
                    tip: Localization.t("file_panel.up")
                    Accessible.name: tip
                    enabled: dialog.panel ? !dialog.panel.atRoot : false
                    onClicked: dialog.panel.goUp()
                    KeyNavigation.backtab: acceptButton.enabled ? acceptButton as Item : cancelButton as Item
                }
                Flow {
                    objectName: "filePanelPath"
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        id: crumbs
                        model: dialog.panel ? dialog.panel.crumbs : []
                        delegate: TextButton {
                            required property var modelData
                            required property int index
                            objectName: "filePanelCrumb" + index
                            // As wide as its name: a button's least width left a gap after "/".
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            text: modelData.name
                            iconName: index > 0 ? (Localization.rtl ? "chevron_left" : "chevron_right") : ""
                            textColor: index === dialog.panel.crumbs.length - 1 ? AppTheme.onSurface : AppTheme.primary
                            onClicked: dialog.panel.openFolder(modelData.path)
                            KeyNavigation.tab: index === dialog.panel.crumbs.length - 1 ? list : null
                        }
                    }
                }
            }
        }
    }

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: AppTheme.hairline

            // An empty folder has no row to ring: the frame shows the focus.
            FocusRing {
                objectName: "filePanelListFocus"
                radius: 15
                shown: list.activeFocus && list.count === 0
            }

            ListView {
                id: list
                // The highlight, never drawn, takes its item's size at once: growing to
                // its width at 400 px/s it kept the window drawing for seconds.
                highlightResizeDuration: 0
                objectName: "filePanelList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                focus: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                model: dialog.panel ? dialog.panel.rows : null
                ScrollBar.vertical: ScrollBar {}
                onCurrentIndexChanged: dialog.panel.select(currentIndex)
                onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
                KeyNavigation.tab: dialog.panel && dialog.panel.saving ? nameField as Item : kinds.visible ? kinds as Item : cancelButton as Item
                KeyNavigation.backtab: crumbs.itemAt(crumbs.count - 1)
                Keys.onReturnPressed: dialog.panel.activate(currentIndex)
                Keys.onEnterPressed: dialog.panel.activate(currentIndex)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Backspace) {
                        dialog.panel.goUp()
                        event.accepted = true
                    }
                }

                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string name
                    required property bool isDir
                    required property string sizeText
                    required property string dateText
                    readonly property bool current: ListView.isCurrentItem

                    objectName: "filePanelRow" + index
                    width: ListView.view.width
                    implicitHeight: 52
                    color: current ? AppTheme.alpha(AppTheme.primary, 16)
                         : rowMouse.containsMouse ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 16
                        AppIcon {
                            name: row.isDir ? "folder" : "description"
                            color: row.current ? AppTheme.primary : AppTheme.onSurfaceVariant
                        }
                        BodyText {
                            objectName: "filePanelRowName"
                            Layout.fillWidth: true
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font: AppTheme.bodyLarge
                            color: AppTheme.onSurface
                            horizontalAlignment: Text.AlignLeft
                        }
                        BodyText {
                            objectName: "filePanelRowSize"
                            text: row.sizeText
                            font: AppTheme.bodySmall
                            color: AppTheme.onSurfaceVariant
                        }
                        BodyText {
                            objectName: "filePanelRowDate"
                            Layout.preferredWidth: 120
                            text: row.dateText
                            font: AppTheme.bodySmall
                            color: AppTheme.onSurfaceVariant
                            horizontalAlignment: Text.AlignRight
                        }
                    }
                    FocusRing {
                        anchors.margins: 2
                        shown: row.current && list.activeFocus
                    }
                    PressArea {
                        id: rowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            list.currentIndex = row.index
                            dialog.panel.pick(row.index)
                        }
                        onDoubleClicked: dialog.panel.activate(row.index)
                    }
                }

                BodyText {
                    objectName: "filePanelEmpty"
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: Localization.t("file_panel.empty")
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }

    footer: Item {
        implicitHeight: footerColumn.implicitHeight + 24
        LayoutMirroring.enabled: Localization.rtl
        LayoutMirroring.childrenInherit: true

        ColumnLayout {
            id: footerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                visible: dialog.panel ? dialog.panel.saving : false
                BodyText {
                    text: Localization.t("common.file_name")
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                }
                AppTextField {
                    id: nameField
                    objectName: "filePanelName"
                    Layout.fillWidth: true
                    text: dialog.panel ? dialog.panel.fileName : ""
                    error: dialog.panel ? dialog.panel.message !== "" : false
                    onTextEdited: dialog.panel.fileName = text
                    KeyNavigation.backtab: list
                    Keys.onReturnPressed: dialog.panel.accept()
                    Keys.onEnterPressed: dialog.panel.accept()
                }
            }
            BodyText {
                objectName: "filePanelMessage"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.panel ? dialog.panel.message : ""
                font: AppTheme.bodySmall
                color: AppTheme.error
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                BodyText {
                    text: Localization.t("common.file_type")
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                }
                BodyText {
                    objectName: "filePanelKind"
                    visible: kinds.count <= 1
                    text: dialog.panel ? dialog.panel.kindLabels[0] : ""
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurface
                }
                ComboBox {
                    id: kinds
                    objectName: "filePanelKinds"
                    visible: count > 1
                    model: dialog.panel ? dialog.panel.kindLabels : []
                    currentIndex: dialog.panel ? dialog.panel.kindIndex : 0
                    font.family: AppTheme.fontFamily
                    onActivated: index => dialog.panel.kindIndex = index
                }
                Item { Layout.fillWidth: true }
                TextButton {
                    id: cancelButton
                    objectName: "filePanelCancel"
                    KeyNavigation.tab: acceptButton.enabled ? acceptButton as Item : upButton.enabled ? upButton as Item : crumbs.itemAt(0)
                    text: Localization.t("common.cancel")
                    onClicked: dialog.panel.cancel()
                }
                FilledButton {
                    id: acceptButton
                    objectName: "filePanelAccept"
                    KeyNavigation.tab: upButton.enabled ? upButton as Item : crumbs.itemAt(0)
                    text: Localization.t(dialog.panel && dialog.panel.saving ? "common.save" : "common.open")
                    enabled: dialog.panel ? dialog.panel.canAccept : false
                    onClicked: dialog.panel.accept()
                }
            }
        }
    }

    Connections {
        target: dialog.panel
        function onOverwriteAsked(question) {
            Ui.confirm(list, question, {actionLabel: Localization.t("file_panel.replace"), destructive: true, z: dialog.z + 1},
                       yes => dialog.panel.answerOverwrite(yes))
        }
        function onFinished() { dialog.close() }
    }

    onAboutToShow: opener = PopupRegistry.takeFocusFrom(parent, dialog)
    onOpened: {
        PopupRegistry.opened(dialog, contentItem.parent)
        if (dialog.panel && dialog.panel.saving) nameField.forceActiveFocus()
        else list.forceActiveFocus()
    }
    onClosed: {
        PopupRegistry.closed(dialog)
        if (dialog.panel) dialog.panel.cancel()
        PopupRegistry.giveFocusBack(opener, dialog)
    }
}
