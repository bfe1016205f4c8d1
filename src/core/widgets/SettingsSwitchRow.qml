import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit

// A row whose switch only shows `isOn`: a click reports switched(!isOn) and
// the switch moves once the state it shows has changed.
SettingsRow {
    id: row

    property bool isOn: false
    signal switched(bool wanted)

    chevron: false
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: row.isOn
    onClicked: row.switched(!row.isOn)

    Switch {
        objectName: row.objectName + "Switch"
        checkable: false
        // The row is the keyboard stop; the switch only shows its state.
        focusPolicy: Qt.NoFocus
        // The row is heard as the check box: the switch is not heard twice.
        Accessible.ignored: true
        checked: row.isOn
        onClicked: row.switched(!row.isOn)
    }
}
