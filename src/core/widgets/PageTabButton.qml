import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit.Types

// A tab of a screen's tab bar, in the app's font.
TabButton {
    id: control
    // Heard by its label, the shown tab's as selected, and not while a sheet
    // or dialog lies over it.
    Accessible.name: control.text !== "" ? control.text : shown.text
    Accessible.selected: control.checked
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(control)
    ContentName { id: shown; target: control.text !== "" ? null : control }
    font.family: AppTheme.fontFamily
    // Material writes tab labels in capitals regardless of the language
    // (a Turkish i would lose its dot): labels keep their own case.
    font.capitalization: Font.MixedCase
    // Return and Enter choose the tab, as Space and a tap do.
    KeyActivation {}
}
