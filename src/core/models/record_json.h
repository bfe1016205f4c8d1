#pragma once

#include "core/models/models.h"
#include "core/models/record_view.h"
#include "core/models/stored_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Strict readers for record maps: a value of the wrong JSON type throws
// RecordTypeError naming the key; a missing key or null gives the default.
// Enumerations and dates never throw.
//
// Each reader takes a parsed tree or a view of the record's text alike and
// gives the same answer; where only the tree can tell (a number outside
// 64-bit integers, a date that is not text), a view's reader throws
// RecordView::Unsupported.
namespace RecordJson {

// Throws unless `map` is a JSON object.
void requireObject(const Json& map, const char *what);
inline void requireObject(const RecordView&, const char *) {}
// "uuid" must be present and text.
[[nodiscard]] QString uuid(const Json& map);
[[nodiscard]] QString uuid(const RecordView& map);

[[nodiscard]] QString text(const Json& map, const char *key);
[[nodiscard]] QString text(const RecordView& map, const char *key);
[[nodiscard]] QString text(const Json& map, const char *key, const QString& fallback);
[[nodiscard]] QString text(const RecordView& map, const char *key, const QString& fallback);
[[nodiscard]] std::optional<QString> optionalText(const Json& map, const char *key);
[[nodiscard]] std::optional<QString> optionalText(const RecordView& map, const char *key);
// As optionalText, with an empty text read as none.
[[nodiscard]] std::optional<QString> nonEmptyText(const Json& map, const char *key);
[[nodiscard]] std::optional<QString> nonEmptyText(const RecordView& map, const char *key);
// A JSON integer within 64-bit signed range; 5.0 is not an integer.
[[nodiscard]] qint64 integer(const Json& map, const char *key, qint64 fallback = 0);
[[nodiscard]] qint64 integer(const RecordView& map, const char *key, qint64 fallback = 0);
// Any JSON number, truncated toward zero (attachment sizes from older clients).
[[nodiscard]] qint64 truncatedNumber(const Json& map, const char *key, qint64 fallback = 0);
[[nodiscard]] qint64 truncatedNumber(const RecordView& map, const char *key, qint64 fallback = 0);
[[nodiscard]] bool boolean(const Json& map, const char *key, bool fallback);
[[nodiscard]] bool boolean(const RecordView& map, const char *key, bool fallback);

// Unparsable or missing: none (optional) or the device's current local time (required).
[[nodiscard]] std::optional<QDateTime> optionalDate(const Json& map, const char *key);
[[nodiscard]] std::optional<QDateTime> optionalDate(const RecordView& map, const char *key);
[[nodiscard]] QDateTime date(const Json& map, const char *key);
[[nodiscard]] QDateTime date(const RecordView& map, const char *key);
[[nodiscard]] std::optional<QDateTime> optionalInstant(const Json& map, const char *key);
[[nodiscard]] std::optional<QDateTime> optionalInstant(const RecordView& map, const char *key);
[[nodiscard]] QDateTime instant(const Json& map, const char *key);
[[nodiscard]] QDateTime instant(const RecordView& map, const char *key);

[[nodiscard]] QString enumText(const Json& map, const char *key);
[[nodiscard]] QString enumText(const RecordView& map, const char *key);

template <RecordEnum E, typename Map>
[[nodiscard]] E enumeration(const Map& map, const char *key) {
    return enumFromName<E>(enumText(map, key));
}
// As above, matching the name where it stands in the record's text.
template <RecordEnum E>
[[nodiscard]] E enumeration(const RecordView& map, const char *key) {
    const RecordValue *v = map.find(key);
    if (!v || v->kind != RecordValue::Kind::Text) return EnumInfo<E>::fallback;
    if (v->escaped) return enumFromName<E>(v->toQString());
    const QLatin1String *names = enumNames<E>();
    for (std::size_t i = 0; i < EnumInfo<E>::count; ++i) {
        if (v->text == std::string_view(names[i].data(), std::size_t(names[i].size())))
            return static_cast<E>(i);
    }
    return EnumInfo<E>::fallback;
}

// Elements must be objects; each is read by T::fromMap.
template <typename T>
[[nodiscard]] QList<T> list(const Json& map, const char *key);
// Elements must be objects; each is read by Reader<T>.
template <typename T>
[[nodiscard]] QList<T> list(const RecordView& map, const char *key);

// Reads T from a tree or a view: read(map), beside T's own fromMap.
template <typename T>
struct Reader;

// Writing.
[[nodiscard]] Json value(const QString& text);
[[nodiscard]] Json value(const std::optional<QString>& text);
[[nodiscard]] Json dateValue(const QDateTime& date);
[[nodiscard]] Json dateValue(const std::optional<QDateTime>& date);
[[nodiscard]] Json instantValue(const QDateTime& instant);
[[nodiscard]] Json instantValue(const std::optional<QDateTime>& instant);

template <RecordEnum E>
[[nodiscard]] Json value(E e) {
    return Json(enumName(e).toStdString());
}

template <typename T>
[[nodiscard]] Json listValue(const QList<T>& items) {
    Json array = Json::array();
    for (const T& item : items) array.push_back(item.toMap());
    return array;
}

// Implementation detail of list().
[[nodiscard]] const Json *arrayAt(const Json& map, const char *key);
[[nodiscard]] const RecordValue *arrayAt(const RecordView& map, const char *key);
[[noreturn]] void fail(const char *key, const char *expected);

template <typename T>
QList<T> list(const Json& map, const char *key) {
    QList<T> items;
    const Json *array = arrayAt(map, key);
    if (!array) return items;
    items.reserve(static_cast<qsizetype>(array->size()));
    for (const Json& element : *array) {
        if (!element.is_object()) fail(key, "a list of objects");
        items.append(T::fromMap(element));
    }
    return items;
}

template <typename T>
QList<T> list(const RecordView& map, const char *key) {
    QList<T> items;
    const RecordValue *array = arrayAt(map, key);
    if (!array) return items;
    RecordView::forEachElement(*array, [&](const RecordValue& element) {
        if (element.kind != RecordValue::Kind::Object) fail(key, "a list of objects");
        RecordView view;
        if (!view.read(element.text)) throw RecordView::Unsupported();
        items.append(Reader<T>::read(view));
    });
    return items;
}

// The payload of an envelope's text, checked as StoredRecord::decode checks it.
[[nodiscard]] StoredReading readEnvelope(std::string_view text, RecordView& payload);

}  // namespace RecordJson

template <typename T>
StoredReading readStored(std::string_view envelope, std::optional<T>& out) {
    RecordView payload;
    const StoredReading reading = RecordJson::readEnvelope(envelope, payload);
    if (reading != StoredReading::Record) return reading;
    try {
        out.emplace(RecordJson::Reader<T>::read(payload));
    } catch (const std::exception&) {
        return StoredReading::Undecided;
    }
    return StoredReading::Record;
}
