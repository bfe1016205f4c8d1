#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

struct RecordValue;

// The envelope of every record on disk and the unit of sync.
struct StoredRecord {
    QString uuid;
    Json payload = Json::object();
    std::int64_t updatedMs = 0;
    bool deleted = false;
    bool dirty = false;
    // Never offered for sync nor counted as waiting.
    bool blocked = false;

    // Compact JSON: uuid, payload, updated_ms, deleted, dirty, blocked.
    [[nodiscard]] std::string encode() const;
    // The same text from the parts, without making a record of them first.
    [[nodiscard]] static std::string encode(const QString& uuid, const Json& payload,
                                            std::int64_t updatedMs, bool deleted, bool dirty,
                                            bool blocked);
    // The same text with the payload given as the text of a JSON object
    // checked by a RecordView, written byte for byte as the payload's parsed
    // tree would be. False, with out unspecified, where only the tree gives
    // those bytes: a number that is not a 64-bit integer, a repeated or
    // escaped member name, an object with more members than a view holds.
    [[nodiscard]] static bool encode(std::string& out, const QString& uuid,
                                     const RecordValue& payload, std::int64_t updatedMs,
                                     bool deleted, bool dirty, bool blocked);
    // Throws std::invalid_argument when the text is not a valid envelope.
    static StoredRecord decode(const char *data, std::size_t size);
    static StoredRecord decode(const std::string& text) { return decode(text.data(), text.size()); }

    [[nodiscard]] StoredRecord copyWith(std::optional<std::int64_t> updatedMs,
                                        std::optional<bool> deleted = std::nullopt,
                                        std::optional<bool> dirty = std::nullopt,
                                        std::optional<bool> blocked = std::nullopt) const;

    // Waiting for sync: dirty and not blocked; tombstones wait too.
    [[nodiscard]] bool isWaiting() const { return dirty && !blocked; }
    // Whether an encoded envelope may be waiting, read without decoding it:
    // false only when it ends with the flags encode() writes last and they
    // say clean or blocked. Anything else (waiting, written another way,
    // unreadable) needs decoding to tell.
    [[nodiscard]] static bool mayWait(std::string_view text);

    bool operator==(const StoredRecord&) const = default;
};
