import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

// One figure of the summary: its label over the amount, shrunk to one line.
AppCard {
    id: card
    objectName: "financeMetric"

    property string label
    property string value
    property string valueColor

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 6
        AppText {
            Layout.fillWidth: true
            text: card.label
            role: AppText.BodySmall
            font.weight: Font.DemiBold
            color: AppTheme.alpha(AppTheme.onSurface, 50)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        AppText {
            objectName: "metricValue"
            Layout.fillWidth: true
            text: card.value
            role: AppText.Subtitle
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            color: card.valueColor !== "" ? card.valueColor : AppTheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
    }
}
