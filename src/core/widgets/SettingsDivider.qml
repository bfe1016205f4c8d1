import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit.Types

Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: AppTheme.hairline
}
