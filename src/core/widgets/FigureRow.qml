import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A row of labelled figures that shrinks labels and values together to fit,
// each figure's share of the width following its natural width.
RowLayout {
    id: root

    property list<Figure> figures
    readonly property var sizes: FitText.figureRow(figures, probe.font, width, AppTheme.textScale)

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
            // The row a figure sits in: cells reach it through their parent.
            readonly property FigureRow row: parent as FigureRow
            readonly property Figure figure: row ? row.figures[index] : null
            readonly property var sizes: row ? row.sizes : null
            Layout.fillWidth: true
            Layout.preferredWidth: sizes ? sizes.flex[index] || 1 : 1
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Text {
                objectName: "figureLabel"
                Layout.fillWidth: true
                text: cell.figure ? cell.figure.label : ""
                font.family: AppTheme.fontFamily
                font.pixelSize: cell.sizes ? Math.round(cell.sizes.labelSize) : 11
                color: AppTheme.alpha(AppTheme.onSurface, 55)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "figureValue"
                Layout.fillWidth: true
                text: cell.figure ? cell.figure.value : ""
                font.family: AppTheme.fontFamily
                font.pixelSize: cell.sizes ? Math.round(cell.sizes.valueSize) : 14
                font.weight: Font.Bold
                color: cell.figure && cell.figure.hasColor ? cell.figure.valueColor : AppTheme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
