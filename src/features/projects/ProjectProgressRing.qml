import QtQuick
import QtQuick.Shapes
import Korvalt.Core
import Korvalt.Kit

// A project's task progress: a thin round track filled to the share of done
// tasks, the percent (or "—" without tasks) in its centre.
Item {
    id: ring

    property real progress: 0
    property bool known: false
    property string label
    property color color: AppTheme.primary

    readonly property real stroke: 3.5
    readonly property real radius: (Math.min(width, height) - stroke) / 2

    implicitWidth: 42
    implicitHeight: 42

    Shape {
        anchors.fill: parent
        // Smooth edges on every renderer.
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: AppTheme.alpha(AppTheme.onSurface, 9)
            strokeWidth: ring.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.known && ring.progress > 0 ? ring.color : "transparent"
            strokeWidth: ring.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360 * Math.max(0, Math.min(1, ring.progress))
            }
        }
    }
    AppText {
        objectName: "ringLabel"
        anchors.centerIn: parent
        text: ring.label
        role: AppText.LabelSmall
        font.weight: Font.Bold
        color: AppTheme.alpha(AppTheme.onSurface, ring.known ? 75 : 35)
    }
}
