import QtQuick
import Korvalt.Core

// A Material Symbols glyph by its ligature name ("close", "search", ...).
Text {
    property string name: "circle"
    property real size: 22

    text: name
    font.family: "Material Icons Round"
    font.pixelSize: size
    color: AppTheme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
