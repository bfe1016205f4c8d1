import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support

// One support ticket as a conversation: its status strip, the messages as
// bubbles with their images, and the reply composer. The list that pushed
// it reloads on closed.
Page {
    id: page
    objectName: "ticketThreadScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)

    property var ticketId

    signal closed()

    title: controller.title
    StackView.onRemoved: page.closed()

    TicketThreadPresenter {
        id: controller
        ticketId: page.ticketId
        onImageRefused: message => Ui.showSnack(page, message)
        onScrollToEnd: {
            page.endPending = true
            if (page.Window.window)
                page.Window.window.update()
        }
        onAttachmentReady: (id, name, mime) => Ui.openDialog(page, attachmentDialog,
                                                             {controller: controller, attachmentId: id, name: name,
                                                              bytes: controller.attachmentBytes(id)})
    }

    ReportToasts { source: controller }
    Component { id: attachmentDialog; TicketAttachmentDialog {} }

    // The end is reached only once the new rows have been laid out.
    property bool endPending: false
    Connections {
        target: page.endPending ? page.Window.window : null
        function onAfterAnimating() {
            page.endPending = false
            messageList.positionViewAtEnd()
        }
    }

    background: Rectangle { color: AppTheme.surface }
    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            // The bar's actions stay beside the page body, not in the window's corners.
            x: PageFrameMetrics.frameInset(parent.width)
            width: PageFrameMetrics.frameWidth(parent.width)
            height: parent.height
            IconButton {
                objectName: "backButton"
                iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
                onClicked: page.StackView.view && page.StackView.view.pop()
            }
            Text {
                objectName: "ticketTitle"
                Layout.fillWidth: true
                // The start side whatever script the subject is in.
                horizontalAlignment: Text.AlignLeft
                text: page.title
                textFormat: Text.PlainText
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            IconButton {
                objectName: "closeTicketButton"
                visible: controller.canClose
                iconName: "check_circle"
                tip: Localization.t("support.close_ticket")
                onClicked: Ui.confirm(page, Localization.t("support.close_confirm"), {}, ok => ok && controller.close())
            }
        }
    }

    PageFrame {
        anchors.fill: parent

        EmptyState {
            objectName: "ticketLoadFailed"
            anchors.fill: parent
            visible: controller.loadFailed
            icon: "wifi_off"
            title: Localization.t("support.load_failed")
            subtitle: Localization.t("support.load_failed_sub")
            actionLabel: Localization.t("common.retry")
            actionIcon: "refresh"
            onAction: controller.load()
        }
        BusyIndicator {
            objectName: "ticketLoading"
            anchors.centerIn: parent
            visible: controller.loading
            running: visible
        }
        ColumnLayout {
            objectName: "ticketConversation"
            anchors.fill: parent
            visible: controller.shown
            spacing: 0

            TicketStatusBar {
                Layout.fillWidth: true
                status: controller.status
                text: controller.statusText
                iconName: controller.statusIcon
            }
            ListView {
                id: messageList
                // The highlight, never drawn, follows the current row at once: moving or
                // growing to its width at 400 px/s it kept the window drawing for seconds.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                objectName: "ticketMessages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 10
                // Spacers, not margins: jumping to the end counts them.
                header: Item { height: 12 }
                footer: Item { height: 12 }
                model: controller.messages
                delegate: TicketBubble {
                    required property int index
                    required fromAdmin
                    required body
                    required dateText
                    required attachments
                    objectName: "ticketBubble" + index
                    width: ListView.view.width
                    onOpenAttachment: id => controller.openAttachment(id)
                }
            }
            TicketComposer {
                id: composer
                Layout.fillWidth: true
                // Toasts float above it, not over what is being typed.
                Component.onCompleted: SnackPlacement.addBottomBar(composer)
                Component.onDestruction: SnackPlacement.removeBottomBar(composer)
                text: controller.reply
                maxLength: controller.maxReplyLength
                images: controller.images
                busy: controller.busy
                closed: controller.closed
                canAddImage: controller.canAddImage
                onEdited: text => controller.reply = text
                onAddImage: controller.addImage()
                onSend: controller.send()
            }
        }
    }
}
