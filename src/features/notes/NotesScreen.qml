import QtQuick
import Korvalt.Core
import Korvalt

// A full page opened from the settings screen, until the real one arrives.
PlaceholderPage {
    objectName: "notesScreen"
    title: Localization.t("notes.title")
}
