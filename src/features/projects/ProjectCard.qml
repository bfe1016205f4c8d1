pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// One project of the list: the progress ring, the title with its status
// chip, the meta line (client, done/all, days) and the money line, with a
// strip in the status colour along the trailing edge. It only reports taps;
// the screen opens what they ask for.
ItemDelegate {
    id: card

    // The list's card values (see ProjectsPresenter).
    property var values: ({})

    signal opened(string uuid)
    signal statusTapped(string uuid)

    objectName: "projectCard"
    padding: 14
    leftPadding: Localization.rtl ? 18 : 14
    rightPadding: Localization.rtl ? 14 : 18
    focusPolicy: Qt.StrongFocus
    // Heard by what it shows (its name, then its figures), and not while a
    // sheet or dialog lies over it.
    Accessible.name: shown.text
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(card)
    ContentName { id: shown; target: card }
    onClicked: card.opened(card.values.uuid)
    KeyActivation {}

    background: Rectangle {
        radius: 16
        color: card.down ? AppTheme.alpha(AppTheme.onSurface, 6) : AppTheme.card
        border.width: 1
        border.color: AppTheme.hairline
        clip: true
        Rectangle {
            objectName: "projectStatusStrip"
            width: 4
            height: parent.height
            x: Localization.rtl ? 0 : parent.width - width
            color: card.values.statusColor
        }
        FocusRing { shown: card.visualFocus; radius: 19 }
    }

    contentItem: RowLayout {
        spacing: 12
        ProjectProgressRing {
            objectName: "projectRing"
            Layout.alignment: Qt.AlignTop
            progress: card.values.progress
            known: card.values.progressKnown
            label: card.values.percentText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppText {
                    objectName: "projectTitle"
                    Layout.fillWidth: true
                    text: card.values.title
                    textFormat: Text.PlainText
                    role: AppText.BodyLarge
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                StatusChip {
                    objectName: "projectStatusChip"
                    label: card.values.statusLabel
                    chipColor: card.values.statusColor
                    tappable: true
                    activeFocusOnTab: true
                    // The chip takes Return, Enter and Space itself, as a tap.
                    onTapped: card.statusTapped(card.values.uuid)
                    FocusRing { shown: parent.activeFocus; radius: parent.radius + 3 }
                }
            }
            Flow {
                objectName: "projectMeta"
                Layout.fillWidth: true
                Layout.topMargin: 5
                visible: card.values.metaSpans.length > 0
                spacing: 0
                // By count: a card handed another project with as many spans
                // keeps its span rows and only rebinds them, where a new list
                // of spans built them all again.
                Repeater {
                    model: card.values.metaSpans.length
                    delegate: MetaSpan {
                        required property int index
                        span: card.values.metaSpans[index] ?? ({})
                        maxWidth: parent ? parent.width : 0
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: card.values.moneyLine !== ""
                spacing: 4
                AppIcon {
                    Layout.alignment: Qt.AlignTop
                    name: "account_balance_wallet"
                    size: 14
                    color: AppTheme.alpha(AppTheme.onSurface, 50)
                }
                AppText {
                    objectName: "projectMoney"
                    Layout.fillWidth: true
                    text: card.values.moneyLine
                    textFormat: Text.StyledText
                    role: AppText.Caption
                    color: AppTheme.alpha(AppTheme.onSurface, 50)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }

    // One span of the meta line; it lives outside the card's content so its
    // id does not keep the content from being built lazily. Its span is
    // briefly none while the card's spans shrink.
    component MetaSpan: Row {
        id: spanRow
        property var span: ({})
        property real maxWidth: 0
        spacing: 0
        AppText {
            visible: spanRow.span.separator === true
            text: "  ·  "
            role: AppText.Caption
            color: AppTheme.alpha(AppTheme.onSurface, 25)
        }
        AppIcon {
            visible: spanRow.span.kind === "done"
            anchors.verticalCenter: parent.verticalCenter
            name: "check_circle"
            size: 13
            color: spanRow.span.color ?? "transparent"
            rightPadding: 3
        }
        AppText {
            objectName: "metaSpan_" + (spanRow.span.kind ?? "")
            text: spanRow.span.text ?? ""
            textFormat: Text.PlainText
            role: AppText.Caption
            font.weight: spanRow.span.bold === true ? Font.Bold : Font.Normal
            color: spanRow.span.color ?? "transparent"
            elide: Text.ElideRight
            width: Math.min(implicitWidth, spanRow.maxWidth)
        }
    }
}
