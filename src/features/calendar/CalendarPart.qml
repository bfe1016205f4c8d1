import QtQuick
import Korvalt.Calendar

// A loader of one part of the calendar screen (the month, the day's rows).
// What it loads reads the presenter here: a loaded item cannot name the
// screen's ids.
Loader {
    property CalendarPresenter presenter
}
