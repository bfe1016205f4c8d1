import QtQuick
import QtQuick.Controls

// A row of a list or sheet that does something when tapped: reached by Tab,
// and Return or Enter tap it as Space does.
ItemDelegate {
    id: row

    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
}
