import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// Closes the sheet it sits in, with no value.
IconButton {
    id: button
    objectName: "sheetCloseButton"
    iconName: "close"
    iconSize: 20
    tip: Localization.t("common.close")
    // By id: `this` is not the button inside its own handler.
    onClicked: PopupRegistry.closeEnclosing(button)
}
