/*
 * Reads typed fields from a record, given either as a parsed JSON tree or as a view over its raw
 * text, and writes fields back as JSON. The public functions mostly forward to shared templates,
 * which use small overload pairs such as isText and integerOf to hide which source is being read.
 * A value of the wrong type ends in fail(), while a question the view cannot settle throws
 * RecordView::Unsupported, which readStored turns into Undecided. readEnvelope comes before these
 * readers for stored text: it scans the envelope once, fills the payload's view and says whether
 * that view may be read as a record.
 */
#include "core/models/record_json.h"

#include "core/models/date_text.h"
#include "core/models/shared_texts.h"
#include "core/utils/device_clock.h"

#include <cmath>
#include <limits>
#include <string>

namespace RecordJson {

namespace {

// What the readers ask of a value, of a parsed tree and of a view alike.

bool isText(const Json& v) {
    return v.is_string();
}
bool isText(const RecordValue& v) {
    return v.kind == RecordValue::Kind::Text;
}
bool isBoolean(const Json& v) {
    return v.is_boolean();
}
bool isBoolean(const RecordValue& v) {
    return v.kind == RecordValue::Kind::Boolean;
}
bool isArray(const Json& v) {
    return v.is_array();
}
bool isArray(const RecordValue& v) {
    return v.kind == RecordValue::Kind::Array;
}
// booleanAt checks isBoolean first; on another type get<bool>() would throw the JSON library's own
// error, not RecordTypeError.
bool flagOf(const Json& v) {
    return v.get<bool>();
}
bool flagOf(const RecordValue& v) {
    return v.flag;
}

// The value must already be known to be text. The length is passed along, so a text that holds a
// NUL character is not cut short.
QString toQString(const Json& value) {
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
QString toQString(const RecordValue& value) {
    return value.toQString();
}

// A text member's value; the uuids a record names are shared while a load runs.
QString textFor(const Json& value, const char *) {
    // Texts from a tree are not shared; the key is taken only so that optionalTextOf can call both
    // overloads alike.
    return toQString(value);
}
QString textFor(const RecordValue& value, const char *key) {
    SharedTexts *shared = SharedTexts::current();
    // value.text holds the raw bytes, which are the text itself only when nothing is escaped. An
    // escaped text has to be decoded, so it goes round the sharing.
    if (!shared || value.escaped) return value.toQString();
    const std::string_view name(key);
    constexpr std::string_view suffix = "_uuid";
    // The length is tested first because the subtraction would wrap around for a shorter name.
    // "author_uuid" passes; plain "uuid" has four characters against the suffix's five and is read
    // through ownUuid instead.
    if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
        return value.toQString();
    return shared->named(value.text);
}
// Like textFor for the record's own "uuid", but through own() where textFor uses named() for uuids
// that point elsewhere.
QString ownUuid(const RecordValue& value) {
    SharedTexts *shared = SharedTexts::current();
    return shared && !value.escaped ? shared->own(value.text) : value.toQString();
}

// Missing and null read alike: as the field's default.
const Json *present(const Json& map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}
const RecordValue *present(const RecordView& map, const char *key) {
    // With repeated names the last one counts, even when it is null: {"a":1,"a":null} reads as the
    // default.
    const RecordValue *v = map.find(key);
    return v && v->kind != RecordValue::Kind::Null ? v : nullptr;
}

// A JSON integer within 64-bit signed range, or nullopt for any other number.
std::optional<qint64> integerOf(const Json& v, const char *key) {
    // 5.0 stays a float in the parsed JSON and is refused like 5.5.
    if (!v.is_number_integer()) return std::nullopt;
    // get<qint64>() would wrap a larger unsigned value: 9223372036854775808 would come back
    // negative. Throwing, rather than giving nullopt, keeps truncatedAt from going on and
    // reporting it as not a number.
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
        fail(key, "a 64-bit integer");
    }
    return v.get<qint64>();
}
std::optional<qint64> integerOf(const RecordValue& v, const char *) {
    if (v.kind == RecordValue::Kind::Integer) return v.integer;
    // Fractions and numbers out of range: the tree tells which they are.
    if (v.kind == RecordValue::Kind::Number) throw RecordView::Unsupported();
    return std::nullopt;
}

// Called once integerOf has given nullopt, so a number that arrives here is a float. 5.9 gives 5
// and -5.9 gives -5.
qint64 truncated(const Json& v, const char *key) {
    if (!v.is_number_float()) fail(key, "a number");
    const double d = std::trunc(v.get<double>());
    // 2^63 itself is out of range; the lower bound -2^63 is exact.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) fail(key, "a 64-bit number");
    // Casting a double outside the range would be undefined behaviour, hence the check above. Its
    // negated form turns away NaN as well, since a comparison with NaN is false.
    return static_cast<qint64>(d);
}
qint64 truncated(const RecordValue& v, const char *key) {
    if (v.kind == RecordValue::Kind::Number) throw RecordView::Unsupported();
    // fail() does not return, so no value follows.
    fail(key, "a number");
}

std::optional<QDateTime> parsedText(const Json& v) {
    // JSON has no date type: anything that is not text is read through its
    // JSON text, which never parses as a date.
    return DateText::parse(
        QString::fromStdString(v.is_string() ? v.get_ref<const std::string&>() : v.dump()));
}
std::optional<QDateTime> parsedText(const RecordValue& v) {
    if (v.kind != RecordValue::Kind::Text) throw RecordView::Unsupported();
    // Date texts are short and ASCII: read them without making a string.
    if (!v.escaped && v.text.size() <= 40) {
        // One byte becomes one UTF-16 unit, which is right for ASCII alone; the first byte of 0x80
        // or more therefore hands the whole text to the UTF-8 decoder. The array's size and the
        // limit in the check above must stay equal.
        char16_t wide[40];
        for (std::size_t i = 0; i < v.text.size(); ++i) {
            const auto c = static_cast<unsigned char>(v.text[i]);
            if (c >= 0x80) return DateText::parse(v.toQString());
            wide[i] = c;
        }
        return DateText::parse(QStringView(wide, qsizetype(v.text.size())));
    }
    return DateText::parse(v.toQString());
}

// A missing field, a null and an unparsable text all give nullopt, so orNow turns each of them
// into the current time.
template <class Map>
std::optional<QDateTime> parsed(const Map& map, const char *key) {
    const auto *v = present(map, key);
    if (!v) return std::nullopt;
    return parsedText(*v);
}

// The clock is asked only for a date that is missing: asking it costs more
// than reading the date.
QDateTime orNow(const std::optional<QDateTime>& date) {
    return date ? *date : DeviceClock::nowLocal();
}

// Uses find() and not present(), as a null uuid is as much an error as a missing one. It needs a
// find() that returns a pointer, which the view has; trees go through findIn.
template <class Map>
QString uuidOf(const Map& map) {
    const auto *v = map.find("uuid");
    if (!v || !isText(*v)) fail("uuid", "text");
    return ownUuid(*v);
}

// Gives a tree the pointer-returning lookup a view has. Unlike present(), it returns a null value
// as found.
const Json *findIn(const Json& map, const char *key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// An empty text counts as present: "" gives an optional holding an empty string, and only a
// missing or null field gives nullopt.
template <class Map>
std::optional<QString> optionalTextOf(const Map& map, const char *key) {
    const auto *v = present(map, key);
    if (!v) return std::nullopt;
    if (!isText(*v)) fail(key, "text");
    return textFor(*v, key);
}

// The fallback replaces a missing or null field, not an empty text.
template <class Map>
QString textOf(const Map& map, const char *key, const QString& fallback) {
    auto value = optionalTextOf(map, key);
    return value ? std::move(*value) : fallback;
}

// Only a text of length zero is dropped; a single space is kept.
template <class Map>
std::optional<QString> nonEmptyTextOf(const Map& map, const char *key) {
    auto value = optionalTextOf(map, key);
    if (value && value->isEmpty()) value.reset();
    return value;
}

template <class Map>
qint64 integerAt(const Map& map, const char *key, qint64 fallback) {
    const auto *v = present(map, key);
    if (!v) return fallback;
    const auto value = integerOf(*v, key);
    if (!value) fail(key, "an integer");
    return *value;
}

// Integers are returned before any double is involved. Through a double, 9007199254740993 would
// lose its last digit and become 9007199254740992.
template <class Map>
qint64 truncatedAt(const Map& map, const char *key, qint64 fallback) {
    const auto *v = present(map, key);
    if (!v) return fallback;
    if (const auto value = integerOf(*v, key)) return *value;
    return truncated(*v, key);
}

// Nothing is converted: 0, 1 and "true" are all refused.
template <class Map>
bool booleanAt(const Map& map, const char *key, bool fallback) {
    const auto *v = present(map, key);
    if (!v) return fallback;
    if (!isBoolean(*v)) fail(key, "a bool");
    return flagOf(*v);
}

template <class Map>
std::optional<QDateTime> optionalInstantAt(const Map& map, const char *key) {
    auto value = parsed(map, key);
    // The moment stays the same and only its zone changes; optionalDate returns what was parsed as
    // it is.
    if (value) value = value->toLocalTime();
    return value;
}

// A wrong type is no error here, unlike in optionalTextOf: a number gives the same empty text as a
// missing field.
template <class Map>
QString enumTextAt(const Map& map, const char *key) {
    const auto *v = present(map, key);
    return v && isText(*v) ? toQString(*v) : QString();
}

// Null means no list, whereas an empty list gives a pointer. The pointer leads into map and is
// good only as long as map is.
template <class Map>
const auto *arrayIn(const Map& map, const char *key) {
    const auto *v = present(map, key);
    if (v && !isArray(*v)) fail(key, "a list");
    return v;
}

}  // namespace

// fail("size", "an integer") reports: record field "size" is not an integer. Callers use the value
// right after their check, so this must not return.
void fail(const char *key, const char *expected) {
    throw RecordTypeError(std::string("record field \"") + key + "\" is not " + expected);
}

// On a tree that is not an object every lookup comes back empty, so without this check a list
// would read as a record made of defaults.
void requireObject(const Json& map, const char *what) {
    if (!map.is_object()) throw RecordTypeError(std::string(what) + " is not a JSON object");
}

QString uuid(const Json& map) {
    const Json *v = findIn(map, "uuid");
    if (!v || !v->is_string()) fail("uuid", "text");
    return toQString(*v);
}
QString uuid(const RecordView& map) {
    return uuidOf(map);
}

QString text(const Json& map, const char *key) {
    return textOf(map, key, QString());
}
QString text(const RecordView& map, const char *key) {
    return textOf(map, key, QString());
}
QString text(const Json& map, const char *key, const QString& fallback) {
    return textOf(map, key, fallback);
}
QString text(const RecordView& map, const char *key, const QString& fallback) {
    return textOf(map, key, fallback);
}

std::optional<QString> optionalText(const Json& map, const char *key) {
    return optionalTextOf(map, key);
}
std::optional<QString> optionalText(const RecordView& map, const char *key) {
    return optionalTextOf(map, key);
}

std::optional<QString> nonEmptyText(const Json& map, const char *key) {
    return nonEmptyTextOf(map, key);
}
std::optional<QString> nonEmptyText(const RecordView& map, const char *key) {
    return nonEmptyTextOf(map, key);
}

qint64 integer(const Json& map, const char *key, qint64 fallback) {
    return integerAt(map, key, fallback);
}
qint64 integer(const RecordView& map, const char *key, qint64 fallback) {
    return integerAt(map, key, fallback);
}

qint64 truncatedNumber(const Json& map, const char *key, qint64 fallback) {
    return truncatedAt(map, key, fallback);
}
qint64 truncatedNumber(const RecordView& map, const char *key, qint64 fallback) {
    return truncatedAt(map, key, fallback);
}

bool boolean(const Json& map, const char *key, bool fallback) {
    return booleanAt(map, key, fallback);
}
bool boolean(const RecordView& map, const char *key, bool fallback) {
    return booleanAt(map, key, fallback);
}

std::optional<QDateTime> optionalDate(const Json& map, const char *key) {
    return parsed(map, key);
}
std::optional<QDateTime> optionalDate(const RecordView& map, const char *key) {
    return parsed(map, key);
}

// The clock is asked anew on each call, so reading the same missing date twice can give two
// different times.
QDateTime date(const Json& map, const char *key) {
    return orNow(parsed(map, key));
}
QDateTime date(const RecordView& map, const char *key) {
    return orNow(parsed(map, key));
}

std::optional<QDateTime> optionalInstant(const Json& map, const char *key) {
    return optionalInstantAt(map, key);
}
std::optional<QDateTime> optionalInstant(const RecordView& map, const char *key) {
    return optionalInstantAt(map, key);
}

QDateTime instant(const Json& map, const char *key) {
    return orNow(optionalInstant(map, key));
}
QDateTime instant(const RecordView& map, const char *key) {
    return orNow(optionalInstant(map, key));
}

QString enumText(const Json& map, const char *key) {
    return enumTextAt(map, key);
}
QString enumText(const RecordView& map, const char *key) {
    return enumTextAt(map, key);
}

// list() is a template in the header and cannot reach arrayIn, which is local here; these two
// overloads are its way in.
const Json *arrayAt(const Json& map, const char *key) {
    return arrayIn(map, key);
}
const RecordValue *arrayAt(const RecordView& map, const char *key) {
    return arrayIn(map, key);
}

// Record means the envelope has the right shape; the payload's own fields are not checked yet.
// payload may be filled whatever the answer, so use it only on Record, and keep text alive as long
// as it is used.
StoredReading readEnvelope(std::string_view text, RecordView& payload) {
    RecordView envelope;
    // The payload's members are taken in the envelope's one pass.
    if (!envelope.read(text, "payload", payload)) return StoredReading::Undecided;
    using Kind = RecordValue::Kind;
    // The envelope's members in one pass, each name's last value kept, as
    // find() would give it.
    const RecordValue *uuid = nullptr;
    const RecordValue *body = nullptr;
    const RecordValue *stamp = nullptr;
    const RecordValue *deleted = nullptr;
    const RecordValue *dirty = nullptr;
    const RecordValue *blocked = nullptr;
    envelope.forEachMember([&](std::string_view name, const RecordValue& value) {
        // Going by length first leaves few comparisons per name. A new name has to be added under
        // its own length, as "updated_ms" is under 10.
        switch (name.size()) {
            case 4:
                if (name == "uuid") uuid = &value;
                break;
            case 5:
                if (name == "dirty") dirty = &value;
                break;
            case 7:
                if (name == "payload") {
                    body = &value;
                } else if (name == "deleted") {
                    deleted = &value;
                } else if (name == "blocked") {
                    blocked = &value;
                }
                break;
            case 10:
                if (name == "updated_ms") stamp = &value;
                break;
            default:
                break;
        }
    });
    // These two are required, and a null is refused along with a missing one, while the stamp and
    // the flags below may be either.
    if (!uuid || uuid->kind != Kind::Text || !body || body->kind != Kind::Object)
        return StoredReading::Undecided;
    // Any stamp but a 64-bit integer fails decoding.
    if (stamp && stamp->kind != Kind::Null && stamp->kind != Kind::Integer)
        return StoredReading::Undecided;
    // Only deleted affects the answer, yet a wrong type in dirty or blocked also makes the
    // envelope Undecided.
    for (const RecordValue *flag : {deleted, dirty, blocked}) {
        if (flag && flag->kind != Kind::Null && flag->kind != Kind::Boolean)
            return StoredReading::Undecided;
    }
    // Comes after all the checks, so a malformed envelope is Undecided even when it says it is
    // deleted.
    if (deleted && deleted->kind == Kind::Boolean && deleted->flag) return StoredReading::Tombstone;
    return StoredReading::Record;
}

// A null QString is written as "", the same as an empty one; only the optional overload can write
// null.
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

// An empty optional and an invalid date-time inside one are both written as null.
Json dateValue(const std::optional<QDateTime>& date) {
    return date ? dateValue(*date) : Json(nullptr);
}

// The counterpart of instant(), as dateValue is of date(); the two differ in the DateText
// formatter they use.
Json instantValue(const QDateTime& instant) {
    return instant.isValid() ? Json(DateText::fromInstant(instant).toStdString()) : Json(nullptr);
}

Json instantValue(const std::optional<QDateTime>& instant) {
    return instant ? instantValue(*instant) : Json(nullptr);
}

}  // namespace RecordJson
