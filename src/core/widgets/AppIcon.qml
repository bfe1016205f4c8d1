import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// A Material Symbols glyph by its ligature name ("close", "search", ...).
Text {
    id: icon

    property string name: "circle"
    property real size: 22
    // The glyph set: "Material Icons Round", or "Material Icons Outlined"
    // for the hollow forms.
    property string iconFamily: "Material Icons Round"
    // Glyphs that point along the reading direction (send) turn round under
    // right to left; the font's own glyphs do not.
    property bool followsReading: false

    text: name
    font.family: iconFamily
    font.pixelSize: size
    color: AppTheme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    transform: Scale {
        origin.x: icon.width / 2
        xScale: icon.followsReading && Localization.rtl ? -1 : 1
    }
}
