import QtQuick
import QtQuick.Controls

// A card, tile or chip that does something when tapped: reached by Tab, and
// Return or Enter click it as Space does.
AbstractButton {
    id: button

    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
}
