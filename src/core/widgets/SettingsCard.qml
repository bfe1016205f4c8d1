import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

// A card of rows with hairlines between them.
Rectangle {
    id: card

    default property alias rows: column.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    radius: 20
    color: AppTheme.card
    border.color: AppTheme.hairline
    border.width: 1
    clip: true

    ColumnLayout {
        id: column
        width: card.width
        spacing: 0
    }
}
