/*
 * Turns records into compact JSON envelopes and back. Both encoders write the uuid, then the
 * payload, then the flags in one fixed order; one takes the payload as a JSON tree, the other
 * rewrites already checked text and gives up where the tree could spell it differently. The test
 * for waiting records relies on that fixed ending to judge an envelope by its last bytes alone.
 * Decoding is looser: it finds members by name, in whatever order they come, and throws on a wrong
 * type.
 */
#include "core/models/stored_record.h"

#include "core/models/record_view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace {

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF): the text the JSON writer copies as it is.
bool wellFormedUtf8(const unsigned char *p, const unsigned char *end) {
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = utf8SequenceLength(p, end);
        // Zero means no valid sequence starts here; stopping also keeps the loop from standing
        // still.
        if (length == 0) return false;
        p += length;
    }
    return true;
}

// A JSON string as Json::dump writes it (compact, UTF-8 kept, invalid UTF-8
// replaced): runs that need no escape are copied whole.
void appendString(std::string& out, const std::string& text) {
    const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = begin + text.size();
    // Ill-formed text goes to the library, which puts replacement characters in. Past this point
    // bytes can be copied without looking at sequences again.
    if (!wellFormedUtf8(begin, end)) {
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    const unsigned char *run = begin;
    for (const unsigned char *p = begin; p < end; ++p) {
        const unsigned char c = *p;
        // Each byte of a multi-byte UTF-8 character is 0x80 or more, so this test can't split one.
        // For a"b the run "a" is flushed at the quote, the escape is written, and "b" is left to
        // the flush after the loop.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(reinterpret_cast<const char *>(run), std::size_t(p - run));
        run = p + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
                out.append(escaped, sizeof escaped);
            }
        }
    }
    out.append(reinterpret_cast<const char *>(run), std::size_t(end - run));
    out.push_back('"');
}

template <class Int>
void appendInteger(std::string& out, Int value) {
    // The longest 64-bit values take 20 characters (the smallest signed one with its minus sign,
    // or the largest unsigned one), so to_chars can't run out of room and ec needs no check.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, std::size_t(end - digits));
}

// value as Json::dump(-1, ' ', false, replace) writes it, without the
// per-character output of the library's writer.
void appendJson(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out.push_back('{');
            bool first = true;
            // Json is the ordered variant, so members come out in the order they were inserted.
            for (const auto& [key, item] : value.items()) {
                if (!first) out.push_back(',');
                first = false;
                appendString(out, key);
                out.push_back(':');
                appendJson(out, item);
            }
            out.push_back('}');
            return;
        }
        case Json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const Json& item : value) {
                if (!first) out.push_back(',');
                first = false;
                appendJson(out, item);
            }
            out.push_back(']');
            return;
        }
        case Json::value_t::string:
            appendString(out, value.get_ref<const std::string&>());
            return;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::null:
            out += "null";
            return;
        case Json::value_t::number_integer:
            appendInteger(out, value.get<std::int64_t>());
            return;
        // Kept apart from the signed case: values above INT64_MAX would turn negative if read as
        // int64_t.
        case Json::value_t::number_unsigned:
            appendInteger(out, value.get<std::uint64_t>());
            return;
        default:
            // Floating point (the library's shortest round trip) and the rest.
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
    }
}

// value, JSON text a RecordView checked, as appendJson writes its parsed
// tree; false where only the tree tells.
bool appendText(std::string& out, const RecordValue& value) {
    using Kind = RecordValue::Kind;
    switch (value.kind) {
        case Kind::Null:
            out += "null";
            return true;
        case Kind::Boolean:
            out += value.flag ? "true" : "false";
            return true;
        case Kind::Integer:
            appendInteger(out, value.integer);
            return true;
        case Kind::Number:
            // The source spelling may differ from the library's: 1e2 parses to a double and is
            // dumped as 100.0. The caller has to fall back to the tree.
            return false;
        case Kind::Text:
            if (value.escaped) {
                appendString(out, value.toUtf8());
            } else {
                // Checked UTF-8 without quotes, backslashes or control
                // characters: the writer copies it as it is.
                out.push_back('"');
                out.append(value.text);
                out.push_back('"');
            }
            return true;
        case Kind::Array: {
            out.push_back('[');
            bool first = true;
            bool ok = true;
            RecordView::forEachElement(value, [&](const RecordValue& element) {
                // The callback can't end the walk, so after a failure it skips the remaining
                // elements. The closing bracket is still written, which does no harm because the
                // caller discards out.
                if (!ok) return;
                if (!first) out.push_back(',');
                first = false;
                ok = appendText(out, element);
            });
            out.push_back(']');
            return ok;
        }
        case Kind::Object: {
            RecordView view;
            // The tree keeps a repeated name once, where it came first, with
            // its last value.
            if (!view.read(value.text) || view.repeatsAName()) return false;
            out.push_back('{');
            bool first = true;
            bool ok = true;
            view.forEachMember([&](std::string_view name, const RecordValue& member) {
                if (!ok) return;
                if (!first) out.push_back(',');
                first = false;
                // Names a view reads hold no escapes.
                out.push_back('"');
                out.append(name);
                out += "\":";
                ok = appendText(out, member);
            });
            out.push_back('}');
            return ok;
        }
    }
    return false;
}

// Writes the tail of the envelope, including the brace that closes it. mayWait() compares these
// exact bytes, so a change of order, spacing or names here must be made there too.
void appendFlags(std::string& out, std::int64_t updatedMs, bool deleted, bool dirty, bool blocked) {
    out += ",\"updated_ms\":";
    appendInteger(out, updatedMs);
    out += deleted ? ",\"deleted\":true" : ",\"deleted\":false";
    out += dirty ? ",\"dirty\":true" : ",\"dirty\":false";
    out += blocked ? ",\"blocked\":true}" : ",\"blocked\":false}";
}

}  // namespace

std::string StoredRecord::encode() const {
    return encode(uuid, payload, updatedMs, deleted, dirty, blocked);
}

std::string StoredRecord::encode(const QString& uuid, const Json& payload, std::int64_t updatedMs,
                                 bool deleted, bool dirty, bool blocked) {
    std::string out;
    out.reserve(96);
    out += "{\"uuid\":";
    appendString(out, uuid.toStdString());
    out += ",\"payload\":";
    appendJson(out, payload);
    appendFlags(out, updatedMs, deleted, dirty, blocked);
    return out;
}

bool StoredRecord::encode(std::string& out, const QString& uuid, const RecordValue& payload,
                          std::int64_t updatedMs, bool deleted, bool dirty, bool blocked) {
    // This refusal leaves out untouched; a later one leaves it partly written.
    if (payload.kind != RecordValue::Kind::Object) return false;
    out.clear();
    // Only a size hint: escapes in the uuid or payload may still make the string grow.
    out.reserve(payload.text.size() + uuid.size() + 112);
    out += "{\"uuid\":";
    appendString(out, uuid.toStdString());
    out += ",\"payload\":";
    if (!appendText(out, payload)) return false;
    appendFlags(out, updatedMs, deleted, dirty, blocked);
    return true;
}

bool StoredRecord::mayWait(std::string_view text) {
    // The three flag pairs that rule out waiting; the fourth, dirty and not blocked, is the
    // waiting one. Each tail ends with the envelope's own brace, so the same members at the end of
    // a nested payload don't match: that text ends in two braces. A trailing newline also defeats
    // the match and merely costs a decode.
    static constexpr std::array<std::string_view, 3> kNotWaiting{
        R"(,"dirty":false,"blocked":false})", R"(,"dirty":false,"blocked":true})",
        R"(,"dirty":true,"blocked":true})"};
    return std::none_of(kNotWaiting.begin(), kNotWaiting.end(),
                        [text](std::string_view tail) { return text.ends_with(tail); });
}

namespace {

bool readFlag(const Json& j, const char *name) {
    auto it = j.find(name);
    // A missing or null flag reads as false, but a present one of another type, such as 1 or
    // "true", is an error.
    if (it == j.end() || it->is_null()) return false;
    if (!it->is_boolean())
        throw std::invalid_argument(std::string("envelope member ") + name + " is not a bool");
    return it->get<bool>();
}

}  // namespace

StoredRecord StoredRecord::decode(const char *data, std::size_t size) {
    Json j;
    try {
        j = Json::parse(data, data + size);
    } catch (const Json::parse_error& e) {
        // Rethrown as the one exception type that callers of decode() are told to expect.
        throw std::invalid_argument(std::string("envelope is not JSON: ") + e.what());
    }
    if (!j.is_object()) throw std::invalid_argument("envelope is not an object");
    auto uuid = j.find("uuid");
    if (uuid == j.end() || !uuid->is_string())
        throw std::invalid_argument("envelope has no text uuid");
    auto payload = j.find("payload");
    if (payload == j.end() || !payload->is_object())
        throw std::invalid_argument("envelope has no payload object");

    StoredRecord r;
    r.uuid = QString::fromStdString(uuid->get_ref<const std::string&>());
    // Moved to spare a deep copy of the tree; j is still searched below, but its payload is not
    // read again.
    r.payload = std::move(*payload);
    auto stamp = j.find("updated_ms");
    // Without a stamp, or with a null one, updatedMs keeps its default of 0.
    if (stamp != j.end() && !stamp->is_null()) {
        // Must come before the integer test, which is true for unsigned numbers as well:
        // 9223372036854775808 would pass it and wrap to a negative time. A fraction such as 1.5
        // matches neither test and is refused below.
        if (stamp->is_number_unsigned() && stamp->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
            throw std::invalid_argument("envelope updated_ms is out of range");
        } else if (stamp->is_number_integer()) {
            r.updatedMs = stamp->get<std::int64_t>();
        } else {
            throw std::invalid_argument("envelope updated_ms is not an integer");
        }
    }
    r.deleted = readFlag(j, "deleted");
    r.dirty = readFlag(j, "dirty");
    r.blocked = readFlag(j, "blocked");
    return r;
}

StoredRecord StoredRecord::copyWith(std::optional<std::int64_t> updatedMs,
                                    std::optional<bool> deleted, std::optional<bool> dirty,
                                    std::optional<bool> blocked) const {
    // Copies the whole record, payload tree included; an argument left as nullopt keeps the
    // current value, so passing false differs from passing nothing.
    StoredRecord r = *this;
    if (updatedMs) r.updatedMs = *updatedMs;
    if (deleted) r.deleted = *deleted;
    if (dirty) r.dirty = *dirty;
    if (blocked) r.blocked = *blocked;
    return r;
}
