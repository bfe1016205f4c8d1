/*
 * Turns records into JSON envelope text and back. encode() writes compact text with dirty and
 * blocked last, and mayWait() depends on exactly that ending to judge a record without parsing it.
 * decode() checks the envelope member by member and throws std::invalid_argument for a malformed
 * one.
 */
#include "core/db/stored_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

std::string StoredRecord::encode() const {
    Json j = Json::object();
    j["uuid"] = uuid.toStdString();
    j["payload"] = payload;
    j["updated_ms"] = updatedMs;
    j["deleted"] = deleted;
    j["dirty"] = dirty;
    j["blocked"] = blocked;
    // Invalid UTF-8 inside a string is replaced rather than making dump() throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool StoredRecord::mayWait(std::string_view text) {
    static constexpr std::array<std::string_view, 3> kNotWaiting{
        R"(,"dirty":false,"blocked":false})", R"(,"dirty":false,"blocked":true})",
        R"(,"dirty":true,"blocked":true})"};
    // Only the ending "dirty":true,"blocked":false or an unfamiliar one gives true. Text with
    // other spacing or member order is therefore never ruled out by mistake; it only costs the
    // caller a closer look.
    return std::none_of(kNotWaiting.begin(), kNotWaiting.end(),
                        [text](std::string_view tail) { return text.ends_with(tail); });
}

namespace {

bool readFlag(const Json& j, const char *name) {
    auto it = j.find(name);
    // An absent or null flag reads as false, while 1 or "true" throws.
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
    // Only the payload's value is moved out; the other members of j stay readable for the lookups
    // below.
    r.payload = std::move(*payload);
    auto stamp = j.find("updated_ms");
    if (stamp != j.end() && !stamp->is_null()) {
        // The parser holds non-negative integers as unsigned. Without this check
        // 9223372036854775808 would turn into a negative stamp in the conversion below.
        if (stamp->is_number_unsigned() && stamp->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
            throw std::invalid_argument("envelope updated_ms is out of range");
        } else if (stamp->is_number_integer()) {
            r.updatedMs = stamp->get<std::int64_t>();
        } else {
            // A fraction such as 1.0 also ends here, as it is parsed as a float.
            throw std::invalid_argument("envelope updated_ms is not an integer");
        }
    }
    r.deleted = readFlag(j, "deleted");
    r.dirty = readFlag(j, "dirty");
    r.blocked = readFlag(j, "blocked");
    return r;
}

// nullopt keeps the current value, whereas a given false or 0 is set.
StoredRecord StoredRecord::copyWith(std::optional<std::int64_t> updatedMs,
                                    std::optional<bool> deleted, std::optional<bool> dirty,
                                    std::optional<bool> blocked) const {
    StoredRecord r = *this;
    if (updatedMs) r.updatedMs = *updatedMs;
    if (deleted) r.deleted = *deleted;
    if (dirty) r.dirty = *dirty;
    if (blocked) r.blocked = *blocked;
    return r;
}
