#pragma once

#include <QByteArray>

// Local time without a look at the system's zone file per conversion.
//
// Without TZ the C library checks /etc/localtime (a stat) on every conversion
// to local time, and a start converts every stored date. pin() names the
// system zone in TZ (":/etc/localtime", which Qt takes as the system zone
// too), so the file is read once and each conversion stays in memory, with
// the same rules (summer time included). A TZ the user set is left alone.
namespace LocalZone {

// At start, before any date is converted.
void pin();
// The same with another zone file (tests).
void pinFile(const QByteArray& zoneFile);
// When the zone file changed since it was read (the user moved to another
// zone while the app ran), has the C library read it again. Two stats;
// nothing when the zone was not pinned here.
void refresh();
// Whether pin() set TZ in this process.
[[nodiscard]] bool pinned();
// Forgets the pin and unsets TZ (tests).
void resetForTesting();

}  // namespace LocalZone
