import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

// A full page opened from the settings screen, until the clients list
// arrives: a new-client button and a plain list whose row opens the form.
Page {
    id: page
    objectName: "clientsScreen"
    title: Localization.t("clients.title")

    background: Rectangle { color: AppTheme.surface }
    header: ToolBar {
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            anchors.fill: parent
            IconButton {
                objectName: "backButton"
                iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
                onClicked: page.StackView.view && page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                text: page.title
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            TextButton {
                objectName: "newClientButton"
                iconName: "person_add"
                text: Localization.t("clients.new")
                onClicked: ProjectSheets.showClientForm(page, {}, null)
            }
        }
    }

    PageFrame {
        anchors.fill: parent

        Text {
            objectName: "clientsEmpty"
            anchors.centerIn: parent
            visible: clientList.count === 0
            text: Localization.t("clients.empty")
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.alpha(AppTheme.onSurface, 55)
        }
        ListView {
            id: clientList
            objectName: "clientsList"
            anchors.fill: parent
            anchors.margins: 16
            clip: true
            spacing: 8
            model: Repositories.clients
            delegate: ItemDelegate {
                id: row
                required property string uuid
                required property var record
                objectName: "clientRow"
                width: ListView.view.width
                padding: 14
                onClicked: ProjectSheets.showClientForm(page, {existing: uuid}, null)
                background: Rectangle {
                    radius: 16
                    color: row.down ? AppTheme.alpha(AppTheme.onSurface, 8) : AppTheme.card
                    border.width: row.visualFocus ? 2 : 1
                    border.color: row.visualFocus ? AppTheme.primary : AppTheme.hairline
                }
                contentItem: ColumnLayout {
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: row.record.name
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: row.record.company
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.alpha(AppTheme.onSurface, 60)
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }
    }
}
