#include "core/models/record_json.h"

#include "core/models/date_text.h"
#include "core/utils/device_clock.h"

#include <cmath>
#include <limits>
#include <string>

namespace RecordJson {

namespace {

// Missing and null read alike: as the field's default.
const Json *present(const Json& map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

QString toQString(const Json& value) {
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<QDateTime> parsed(const Json& map, const char *key) {
    const Json *v = present(map, key);
    if (!v) return std::nullopt;
    // JSON has no date type: anything that is not text is read through its
    // JSON text, which never parses as a date.
    return DateText::parse(
        QString::fromStdString(v->is_string() ? v->get_ref<const std::string&>() : v->dump()));
}

QDateTime nowLocal() {
    return DeviceClock::now().toLocalTime();
}

}  // namespace

void fail(const char *key, const char *expected) {
    throw RecordTypeError(std::string("record field \"") + key + "\" is not " + expected);
}

void requireObject(const Json& map, const char *what) {
    if (!map.is_object()) throw RecordTypeError(std::string(what) + " is not a JSON object");
}

QString uuid(const Json& map) {
    const auto it = map.find("uuid");
    if (it == map.end() || !it->is_string()) fail("uuid", "text");
    return toQString(*it);
}

QString text(const Json& map, const char *key) {
    return text(map, key, QString());
}

QString text(const Json& map, const char *key, const QString& fallback) {
    const Json *v = present(map, key);
    if (!v) return fallback;
    if (!v->is_string()) fail(key, "text");
    return toQString(*v);
}

std::optional<QString> optionalText(const Json& map, const char *key) {
    const Json *v = present(map, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "text");
    return toQString(*v);
}

std::optional<QString> nonEmptyText(const Json& map, const char *key) {
    auto value = optionalText(map, key);
    if (value && value->isEmpty()) value.reset();
    return value;
}

qint64 integer(const Json& map, const char *key, qint64 fallback) {
    const Json *v = present(map, key);
    if (!v) return fallback;
    // 5.0 stays a float in the parsed JSON and is refused like 5.5.
    if (!v->is_number_integer()) fail(key, "an integer");
    if (v->is_number_unsigned() &&
        v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
        fail(key, "a 64-bit integer");
    }
    return v->get<qint64>();
}

qint64 truncatedNumber(const Json& map, const char *key, qint64 fallback) {
    const Json *v = present(map, key);
    if (!v) return fallback;
    if (v->is_number_integer()) return integer(map, key, fallback);
    if (!v->is_number_float()) fail(key, "a number");
    const double d = std::trunc(v->get<double>());
    // 2^63 itself is out of range; the lower bound -2^63 is exact.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) fail(key, "a 64-bit number");
    return static_cast<qint64>(d);
}

bool boolean(const Json& map, const char *key, bool fallback) {
    const Json *v = present(map, key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(key, "a bool");
    return v->get<bool>();
}

std::optional<QDateTime> optionalDate(const Json& map, const char *key) {
    return parsed(map, key);
}

QDateTime date(const Json& map, const char *key) {
    return parsed(map, key).value_or(nowLocal());
}

std::optional<QDateTime> optionalInstant(const Json& map, const char *key) {
    auto value = parsed(map, key);
    if (value) value = value->toLocalTime();
    return value;
}

QDateTime instant(const Json& map, const char *key) {
    return optionalInstant(map, key).value_or(nowLocal());
}

QString enumText(const Json& map, const char *key) {
    const Json *v = present(map, key);
    return v && v->is_string() ? toQString(*v) : QString();
}

const Json *arrayAt(const Json& map, const char *key) {
    const Json *v = present(map, key);
    if (!v) return nullptr;
    if (!v->is_array()) fail(key, "a list");
    return v;
}

Json value(const QString& text) {
    return Json(text.toStdString());
}

Json value(const std::optional<QString>& text) {
    return text ? value(*text) : Json(nullptr);
}

// A null date-time (never set) is written as null; reading gives none or now.
Json dateValue(const QDateTime& date) {
    return date.isValid() ? Json(DateText::fromDate(date).toStdString()) : Json(nullptr);
}

Json dateValue(const std::optional<QDateTime>& date) {
    return date ? dateValue(*date) : Json(nullptr);
}

Json instantValue(const QDateTime& instant) {
    return instant.isValid() ? Json(DateText::fromInstant(instant).toStdString()) : Json(nullptr);
}

Json instantValue(const std::optional<QDateTime>& instant) {
    return instant ? instantValue(*instant) : Json(nullptr);
}

}  // namespace RecordJson
