import QtQuick
import QtQuick.Layouts
import Korvalt.Core

Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: AppTheme.hairline
}
