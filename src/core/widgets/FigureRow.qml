import QtQuick
import QtQuick.Layouts
import Korvalt.Core

// A row of labelled figures that shrinks labels and values together to fit,
// each figure's share of the width following its natural width.
RowLayout {
    id: root

    property list<Figure> figures
    readonly property var sizes: FitText.figureRow(figures, probe.font, width)

    spacing: 14

    Text {
        id: probe
        visible: false
        font.family: AppTheme.fontFamily
    }

    Repeater {
        model: root.figures.length
        delegate: ColumnLayout {
            id: cell
            required property int index
            readonly property Figure figure: root.figures[index]
            Layout.fillWidth: true
            Layout.preferredWidth: root.sizes.flex[index] || 1
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Text {
                objectName: "figureLabel"
                Layout.fillWidth: true
                text: cell.figure ? cell.figure.label : ""
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(root.sizes.labelSize)
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "figureValue"
                Layout.fillWidth: true
                text: cell.figure ? cell.figure.value : ""
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.round(root.sizes.valueSize)
                font.weight: Font.Bold
                color: cell.figure && cell.figure.hasColor ? cell.figure.valueColor : AppTheme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
