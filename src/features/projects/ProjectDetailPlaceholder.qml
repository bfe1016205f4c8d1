import QtQuick
import Korvalt.Core
import Korvalt

// The page of one project, until the real one arrives.
PlaceholderPage {
    objectName: "projectDetailScreen"

    property string projectUuid

    title: Localization.t("nav.projects")
}
