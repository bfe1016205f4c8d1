import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One figure of the day; the whole card leads to its place.
AppCard {
    id: root

    property string value
    property string label
    property string iconName
    property color accent: AppTheme.primary
    signal tapped

    padding: 14
    implicitWidth: 120
    // A label that wraps makes the card taller rather than cutting it.
    implicitHeight: Math.max(76, content.implicitHeight + 28)
    activeFocusOnTab: true
    // Heard as a button named by its label, then its figure ("Due today: 0",
    // as the other cards say theirs), and not while a sheet or dialog lies
    // over it.
    Accessible.role: Accessible.Button
    Accessible.name: Localization.t("common.field_value", {cap: root.label, val: root.value})
    Accessible.focusable: true
    Accessible.onPressAction: root.tapped()
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    KeyActivation { target: root; onActivated: root.tapped() }
    FocusRing { shown: root.activeFocus; radius: 20 }

    RowLayout {
        id: content
        width: parent.width
        height: parent.height
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 12
            color: AppTheme.alpha(root.accent, 11)
            AppIcon { anchors.centerIn: parent; name: root.iconName; color: root.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            FitLine {
                Layout.fillWidth: true
                text: root.value
                baseSize: 20 * AppTheme.textScale
                minFontSize: 12 * AppTheme.textScale
                font.weight: Font.Bold
            }
            BodyText {
                Layout.fillWidth: true
                text: root.label
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                font: AppTheme.bodySmall
                color: AppTheme.alpha(AppTheme.onSurface, 50)
            }
        }
    }
    TapArea { onTapped: root.tapped() }
}
