import QtQuick
import Korvalt

// Hands the Ui singleton to the openers' singletons. They make one of these
// at run time instead of importing the module: two singletons of a module
// that import it are a load cycle to the QML engine.
QtObject {
    readonly property var ui: Ui
}
