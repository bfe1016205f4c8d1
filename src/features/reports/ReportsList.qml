import QtQuick
import Korvalt.Core
import Korvalt.Reports.Types

// The reports' list. Its header, the filters and the figures, reads the
// report here: a header cannot name the page's ids.
ListView {
    property ReportsPresenter presenter
}
