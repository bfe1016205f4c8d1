import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// A small figure card: caption, value, an optional line under it.
AppCard {
    id: root

    property string label
    property string value
    property string sub
    signal tapped

    padding: 14
    implicitWidth: 120
    implicitHeight: column.implicitHeight + 28
    activeFocusOnTab: true
    // Heard as a button named by what it shows (its figure and label), and
    // not while a sheet or dialog lies over it.
    Accessible.role: Accessible.Button
    Accessible.name: shown.text
    Accessible.focusable: true
    Accessible.onPressAction: root.tapped()
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    ContentName { id: shown; target: root }
    KeyActivation { target: root; onActivated: root.tapped() }
    FocusRing { shown: root.activeFocus; radius: 20 }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 4
        BodyText {
            Layout.fillWidth: true
            text: root.label
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font: AppTheme.bodySmall
            color: AppTheme.alpha(AppTheme.onSurface, 50)
        }
        FitLine {
            Layout.fillWidth: true
            text: root.value
            baseSize: 18 * AppTheme.textScale
            minFontSize: 11 * AppTheme.textScale
            font.weight: Font.Bold
        }
        BodyText {
            Layout.fillWidth: true
            visible: root.sub !== ""
            text: root.sub
            elide: Text.ElideRight
            maximumLineCount: 1
            font: AppTheme.bodySmall
            color: AppTheme.alpha(AppTheme.onSurface, 50)
        }
    }
    TapArea { onTapped: root.tapped() }
}
