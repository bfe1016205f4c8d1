#include "core/platform/local_zone.h"

#include <QtGlobal>

#include <sys/stat.h>

#include <ctime>

namespace {

// The zone file as last read: the link itself and what it points at, so
// that both a replaced link and a rewritten file count as a change.
struct Seen {
    bool exists = false;
    dev_t linkDev = 0, fileDev = 0;
    ino_t linkIno = 0, fileIno = 0;
    timespec linkTime{}, fileTime{};
};

struct Pin {
    QByteArray file;  // empty: not pinned here
    Seen seen;
};

Pin& state() {
    static Pin p;
    return p;
}

QByteArray tzFor(const QByteArray& file) {
    return ':' + file;
}

Seen look(const QByteArray& file) {
    Seen s;
    struct stat link {};
    struct stat target {};
    s.exists = ::lstat(file.constData(), &link) == 0;
    if (!s.exists) return s;
    if (::stat(file.constData(), &target) != 0) target = link;
    s.linkDev = link.st_dev;
    s.linkIno = link.st_ino;
    s.linkTime = link.st_mtim;
    s.fileDev = target.st_dev;
    s.fileIno = target.st_ino;
    s.fileTime = target.st_mtim;
    return s;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const Seen& a, const Seen& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return true;
    return a.linkDev == b.linkDev && a.linkIno == b.linkIno && sameTime(a.linkTime, b.linkTime) &&
           a.fileDev == b.fileDev && a.fileIno == b.fileIno && sameTime(a.fileTime, b.fileTime);
}

}  // namespace

namespace LocalZone {

void pin() {
    pinFile(QByteArrayLiteral("/etc/localtime"));
}

void pinFile(const QByteArray& zoneFile) {
    Pin& p = state();
    if (!p.file.isEmpty() || qEnvironmentVariableIsSet("TZ")) return;
    p.file = zoneFile;
    p.seen = look(zoneFile);
    qputenv("TZ", tzFor(zoneFile));
    ::tzset();
}

void refresh() {
    Pin& p = state();
    if (p.file.isEmpty() || qgetenv("TZ") != tzFor(p.file)) return;
    const Seen now = look(p.file);
    if (sameFile(now, p.seen)) return;
    p.seen = now;
    // The C library keeps what it read while TZ says the same; through
    // another zone and back it reads the file again.
    qputenv("TZ", "UTC0");
    ::tzset();
    qputenv("TZ", tzFor(p.file));
    ::tzset();
}

bool pinned() {
    return !state().file.isEmpty();
}

void resetForTesting() {
    state() = Pin{};
    qunsetenv("TZ");
    ::tzset();
}

}  // namespace LocalZone
