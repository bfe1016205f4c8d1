/*
 * Holds the newest server time seen in s_maxServer, restored by init() and raised by
 * observeServerMs(). now() returns the later of that and the device time: with 5000 from the
 * server and a device at 4000, it gives 5000.
 */
#include "core/db/trusted_clock.h"

#include "core/db/local_store.h"
#include "core/utils/device_clock.h"

#include <cmath>
#include <stdexcept>

void TrustedClock::init() {
    const QString text =
        LocalStore::getSetting(QStringLiteral("max_server_ms")).value_or(QString());
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok);
    // A missing setting becomes empty text, which fails to parse and leaves no server time.
    if (ok && ms >= -kMaxMs && ms <= kMaxMs) {
        s_maxServer = QDateTime::fromMSecsSinceEpoch(ms);
    } else {
        s_maxServer.reset();
    }
}

void TrustedClock::observeServerMs(const nlohmann::ordered_json& value) {
    if (!value.is_number()) return;
    qint64 ms = 0;
    if (value.is_number_float()) {
        // Fractions are cut off, so 0.9 becomes 0 and is ignored below.
        const double d = std::trunc(value.get<double>());
        if (!std::isfinite(d) || std::fabs(d) > double(kMaxMs)) {
            throw std::out_of_range("server time out of the range of dates");
        }
        ms = qint64(d);
    } else if (value.is_number_unsigned()) {
        // Compared before narrowing, since a huge value could turn negative and be ignored instead
        // of throwing.
        if (value.get<std::uint64_t>() > std::uint64_t(kMaxMs)) {
            throw std::out_of_range("server time out of the range of dates");
        }
        ms = qint64(value.get<std::uint64_t>());
    } else {
        ms = value.get<std::int64_t>();
        if (ms > kMaxMs) throw std::out_of_range("server time out of the range of dates");
    }
    if (ms <= 0) return;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    // Equal or older times return here, which also spares a settings write.
    if (s_maxServer && t <= *s_maxServer) return;
    s_maxServer = t;
    LocalStore::setSetting(QStringLiteral("max_server_ms"), QString::number(ms));
}

QDateTime TrustedClock::now() {
    const QDateTime device = DeviceClock::now();
    if (s_maxServer && *s_maxServer > device) return *s_maxServer;
    return device;
}
