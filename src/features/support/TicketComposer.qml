import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Support

// The reply bar under a conversation: the reopening note for a closed
// ticket, the images waiting to go, the attach button, the growing reply
// field (Enter starts a new line) and the send button.
Rectangle {
    id: root

    property string text
    property int maxLength: 5000
    property PendingImageList images
    property bool busy: false
    property bool closed: false
    property bool canAddImage: true

    signal edited(string text)
    signal addImage()
    signal send()

    objectName: "ticketComposer"
    implicitHeight: column.implicitHeight + 20
    color: AppTheme.surface

    Rectangle {
        width: parent.width
        height: 1
        color: AppTheme.hairline
    }

    FontMetrics {
        id: metrics
        font: field.font
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        spacing: 8

        AppText {
            objectName: "replyReopensNote"
            Layout.fillWidth: true
            visible: root.closed
            text: Localization.t("support.reply_reopens")
            wrapMode: Text.Wrap
            role: AppText.Caption
            color: AppTheme.alpha(AppTheme.onSurface, 55)
        }
        PendingImagesStrip {
            Layout.fillWidth: true
            images: root.images
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            IconButton {
                objectName: "attachImageButton"
                Layout.alignment: Qt.AlignBottom
                iconName: "image"
                tip: Localization.t("support.attach_image")
                enabled: root.canAddImage
                onClicked: root.addImage()
            }
            ScrollView {
                id: scroll
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                // One line at least, five at most; longer text scrolls.
                Layout.preferredHeight: Math.min(field.implicitHeight,
                                                 5 * metrics.lineSpacing + field.topPadding + field.bottomPadding)
                background: Rectangle {
                    radius: 14
                    color: AppTheme.card
                    border.width: field.activeFocus ? 1.6 : 1
                    border.color: field.activeFocus ? AppTheme.primary : AppTheme.hairline
                }

                AppTextArea {
                    id: field
                    objectName: "replyField"
                    Accessible.name: field.placeholderText
                    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(field)
                    text: root.text
                    placeholderText: Localization.t("support.composer_hint")
                    wrapMode: TextEdit.Wrap
                    color: AppTheme.onSurface
                    placeholderTextColor: AppTheme.alpha(AppTheme.onSurface, 35)
                    selectionColor: AppTheme.alpha(AppTheme.primary, 30)
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 10
                    bottomPadding: 10
                    topInset: 0
                    bottomInset: 0
                    background: null
                    onTextChanged: { TextLimit.apply(field, root.maxLength); root.edited(field.text) }
                    // Tab moves on to the send button instead of typing a tab.
                    Keys.onTabPressed: event => {
                        field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        event.accepted = true
                    }
                    Keys.onBacktabPressed: event => {
                        field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        event.accepted = true
                    }
                }
            }
            Button {
                id: sendButton
                objectName: "sendButton"
                Accessible.name: Localization.t("support.submit")
                Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(sendButton)
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 44
                implicitHeight: 44
                padding: 0
                topInset: 0
                bottomInset: 0
                leftInset: 0
                rightInset: 0
                enabled: !root.busy
                focusPolicy: Qt.StrongFocus
                onClicked: root.send()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        sendButton.clicked()
                        event.accepted = true
                    }
                }

                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !root.busy
                        name: "send"
                        size: 20
                        color: AppTheme.onPrimary
                        // The arrow points the way the text runs.
                        rotation: Localization.rtl ? 180 : 0
                    }
                    BusyIndicator {
                        objectName: "sendBusy"
                        anchors.centerIn: parent
                        visible: root.busy
                        running: root.busy
                        width: 24
                        height: 24
                    }
                }
                background: Rectangle {
                    radius: width / 2
                    color: sendButton.enabled ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 12)
                    FocusRing { radius: width / 2; shown: sendButton.visualFocus }
                }
            }
        }
    }
}
