import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A multi-line field styled like AppTextField that holds at most maxLength
// characters (0: no limit) and, with showCounter, shows the count below.
// It grows with its text from minimumLines up to maximumLines (0: no cap)
// and scrolls beyond that.
ColumnLayout {
    id: root

    property alias text: area.text
    property alias placeholderText: area.placeholderText
    // What a screen reader calls the field where no caption stands above it.
    property string accessibleName
    property alias area: area
    property int maxLength: 0
    property int minimumLines: 3
    property int maximumLines: 0
    property bool showCounter: true

    readonly property real lineHeight: AppTheme.bodyLarge.pixelSize * AppTheme.bodyLineHeight

    spacing: 4

    // While the text fits, the wheel is the page's: a flickable that cannot
    // scroll passes it on to the form around it, and so must the scroll view,
    // which otherwise takes every wheel turn over its child.
    readonly property bool scrolls: area.implicitHeight > scroller.height + 1
    Binding {
        target: scroller.contentItem
        property: "interactive"
        value: root.scrolls
    }

    ScrollView {
        id: scroller
        Layout.fillWidth: true
        Layout.minimumHeight: root.minimumLines * root.lineHeight + 28
        Layout.preferredHeight: root.maximumLines > 0
                                ? Math.min(area.implicitHeight, root.maximumLines * root.lineHeight + 28)
                                : area.implicitHeight
        // The text wraps at the field's width: read from the area's own
        // width, a wrapped text's width would feed back into itself.
        contentWidth: availableWidth
        clip: true
        wheelEnabled: root.scrolls

        TextArea {
            id: area
            objectName: "limitedArea"
            // Heard by the caption above the field, or else by its placeholder.
            Accessible.name: caption.text !== "" ? caption.text
                           : root.accessibleName !== "" ? root.accessibleName : area.placeholderText
            FieldCaption { id: caption; field: root }
            Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(area)
            // As in AppTextField: empty, the cursor stands where the
            // interface's lines start.
            horizontalAlignment: text.length === 0 ? TextEdit.AlignLeft : undefined
            font.family: AppTheme.fontFamily
            font.pixelSize: Math.round(15 * AppTheme.textScale)
            color: AppTheme.onSurface
            placeholderTextColor: AppTheme.alpha(AppTheme.onSurface, 35)
            selectionColor: AppTheme.alpha(AppTheme.primary, 30)
            wrapMode: TextEdit.Wrap
            cursorDelegate: TextCursor {}
            leftPadding: 16
            rightPadding: 16
            topPadding: 14
            bottomPadding: 14
            topInset: 0
            bottomInset: 0
            onTextChanged: TextLimit.apply(area, root.maxLength)
            // A text area takes Tab as a character; keyboard users must get out.
            Keys.onTabPressed: event => {
                area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }
            Keys.onBacktabPressed: event => {
                area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                event.accepted = true
            }

            background: Rectangle {
                radius: 14
                color: AppTheme.card
                border.width: area.activeFocus ? 1.6 : 1
                border.color: area.activeFocus ? AppTheme.primary : AppTheme.hairline
            }
        }
    }
    BodyText {
        objectName: "lengthCounter"
        Layout.alignment: Qt.AlignRight
        visible: root.showCounter && root.maxLength > 0
        text: Formats.number(area.length) + " / " + Formats.number(root.maxLength)
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
    }
}
