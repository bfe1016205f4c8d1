import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt

Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: AppTheme.hairline
}
