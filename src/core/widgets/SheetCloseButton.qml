import QtQuick
import Korvalt.Core

// Closes the sheet it sits in, with no value.
IconButton {
    objectName: "sheetCloseButton"
    iconName: "close"
    iconSize: 20
    tip: Localization.t("common.close")
    onClicked: PopupRegistry.closeEnclosing(this)
}
