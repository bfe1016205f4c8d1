#include "sync.h"

#include "http_util.h"
#include "json_scan.h"
#include "router.h"

#include <array>
#include <limits>

namespace {

// The synced collections, in the order every reply lists them. A record's
// collection is stored as its index here.
constexpr std::array<std::string_view, 13> kCollections = {
    "clients",          "projects", "milestones",    "tasks",    "time_entries",   "invoices",
    "payment_records",  "notes",    "scope_changes", "expenses", "ledger_entries", "ledger_rules",
    "project_templates"};

int collectionIndex(std::string_view name) {
    for (std::size_t i = 0; i < kCollections.size(); ++i) {
        if (kCollections[i] == name) return static_cast<int>(i);
    }
    return -1;
}

struct Pushed {
    int collection = -1;
    std::string uuid;
    std::string_view payload;
    std::int64_t updatedMs = 0;
    bool deleted = false;
};

struct Row {
    int collection;
    std::string uuid;
    std::string payload;
    std::int64_t updatedMs;
    bool deleted;
    std::int64_t seq;
};

std::optional<std::int64_t> integerValue(std::string_view text) {
    const Json value = Json::parse(text, nullptr, false);
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        return std::numeric_limits<std::int64_t>::max();
    }
    return std::nullopt;
}

// Reads one pushed record object. A record that can be named but not stored
// goes to `rejected`; one without a readable uuid cannot be answered for and
// is dropped.
std::optional<Pushed> readRecord(int collection, std::string_view item, std::size_t maxPayload,
                                 std::vector<std::string>& rejected) {
    if (item.empty() || item.front() != '{') return std::nullopt;
    std::string_view uuidText, payload, updated, deleted;
    json_scan::forEachMember(item, [&](const std::string& key, std::string_view value) {
        if (key == "uuid")
            uuidText = value;
        else if (key == "payload")
            payload = value;
        else if (key == "updated_ms")
            updated = value;
        else if (key == "deleted")
            deleted = value;
    });
    if (uuidText.empty() || uuidText.front() != '"') return std::nullopt;
    Pushed record;
    record.uuid = Json::parse(uuidText).get<std::string>();
    record.collection = collection;
    record.payload = payload;

    bool ok = collection >= 0 && isUuid(record.uuid) && !payload.empty() &&
              payload.front() == '{' && payload.size() <= maxPayload;
    if (ok) {
        const auto stamp = integerValue(updated);
        ok = stamp && *stamp >= 0;
        record.updatedMs = stamp.value_or(0);
    }
    if (ok && !deleted.empty() && deleted != "null") {
        ok = deleted == "true" || deleted == "false";
        record.deleted = deleted == "true";
    }
    if (!ok) {
        rejected.push_back(record.uuid);
        return std::nullopt;
    }
    return record;
}

// One record object of a reply, payload as the bytes the device sent.
void appendRecord(std::string& out, const Row& row, bool withCollection) {
    out += "{\"uuid\":";
    out += Json(row.uuid).dump();
    if (withCollection) {
        out += ",\"collection\":\"";
        out += kCollections[static_cast<std::size_t>(row.collection)];
        out += '"';
    }
    out += ",\"payload\":";
    out += row.payload;
    out += ",\"updated_ms\":";
    out += std::to_string(row.updatedMs);
    out += row.deleted ? ",\"deleted\":true}" : ",\"deleted\":false}";
}

std::string syncReply(const std::vector<Row>& rows, std::int64_t nextCursor, bool hasMore,
                      const std::vector<std::string>& rejected,
                      const std::vector<Row>& superseded) {
    std::array<std::vector<const Row *>, kCollections.size()> byCollection;
    std::size_t size = 128;
    for (const Row& row : rows) {
        byCollection[static_cast<std::size_t>(row.collection)].push_back(&row);
        size += row.payload.size() + row.uuid.size() + 64;
    }
    std::string out;
    out.reserve(size);
    out += "{\"pull\":{";
    bool firstCollection = true;
    for (std::size_t c = 0; c < kCollections.size(); ++c) {
        if (byCollection[c].empty()) continue;
        if (!firstCollection) out += ',';
        firstCollection = false;
        out += '"';
        out += kCollections[c];
        out += "\":[";
        bool firstRow = true;
        for (const Row *row : byCollection[c]) {
            if (!firstRow) out += ',';
            firstRow = false;
            appendRecord(out, *row, false);
        }
        out += ']';
    }
    out += "},\"next_cursor_ms\":";
    out += std::to_string(nextCursor);
    out += ",\"server_ms\":";
    out += std::to_string(nowMs());
    out += hasMore ? ",\"has_more\":true" : ",\"has_more\":false";
    out += ",\"size_rejected\":";
    out += Json(rejected).dump(-1, ' ', false, Json::error_handler_t::replace);
    out += ",\"superseded\":[";
    for (std::size_t i = 0; i < superseded.size(); ++i) {
        if (i > 0) out += ',';
        appendRecord(out, superseded[i], true);
    }
    out += "]}";
    return out;
}

void sync(ServerContext& context, const httplib::Request& req, httplib::Response& res,
          const AuthUser& user) {
    const std::string_view body = req.body;
    if (!Json::accept(body)) throw HttpError(400, "invalid_json");
    const std::string_view top = json_scan::valueAt(body, 0);
    if (top.empty() || top.front() != '{') throw HttpError(400, "invalid_json");

    std::string_view cursorText, changesText;
    json_scan::forEachMember(top, [&](const std::string& key, std::string_view value) {
        if (key == "last_pulled_ms")
            cursorText = value;
        else if (key == "changes")
            changesText = value;
    });

    std::int64_t cursor = 0;
    if (!cursorText.empty() && cursorText != "null") {
        const auto value = integerValue(cursorText);
        if (!value)
            throw HttpError::validation("last_pulled_ms", "The last_pulled_ms must be an integer.");
        cursor = *value;
    }

    std::vector<Pushed> pushed;
    std::vector<std::string> rejected;
    if (!changesText.empty() && changesText != "null") {
        if (changesText.front() != '{')
            throw HttpError::validation("changes", "The changes must be an object.");
        json_scan::forEachMember(changesText, [&](const std::string& name, std::string_view list) {
            if (list.empty() || list.front() != '[') return;
            const int collection = collectionIndex(name);
            json_scan::forEachElement(list, [&](std::string_view item) {
                if (auto record =
                        readRecord(collection, item, context.config.maxRecordBytes, rejected))
                    pushed.push_back(std::move(*record));
            });
        });
    }

    auto db = context.db.connect();
    Transaction tx(*db, pushed.empty() ? Transaction::Mode::Read : Transaction::Mode::Write);

    Statement seqQuery = db->prepare("SELECT last_seq FROM users WHERE id = ?");
    seqQuery.bind(1, user.id);
    if (!seqQuery.step()) throw HttpError(401, "unauthenticated");
    std::int64_t lastSeq = seqQuery.integer(0);
    // The changes this request stores take the numbers ownFirst..lastSeq;
    // no other writer can interleave while the write lock is held.
    std::optional<std::int64_t> ownFirst;
    // Pushed records the server kept its own equal or newer copy of: the
    // device takes that copy, so that equal stamps cannot leave it different.
    std::vector<Row> superseded;

    if (!pushed.empty()) {
        // Each accepted change takes the next number of the account's change
        // sequence: the wall clock, or one past the last when the clock has
        // not moved on. The sequence, not the devices' stamps, is the cursor.
        const std::int64_t now = nowMs();
        Statement upsert = db->prepare(
            "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
            "VALUES (?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (user_id, collection, uuid) DO UPDATE SET payload = excluded.payload, "
            "updated_ms = excluded.updated_ms, deleted = excluded.deleted, seq = excluded.seq "
            "WHERE excluded.updated_ms > records.updated_ms");
        Statement stored = db->prepare(
            "SELECT payload, updated_ms, deleted, seq FROM records "
            "WHERE user_id = ? AND collection = ? AND uuid = ?");
        for (const Pushed& record : pushed) {
            const std::int64_t seq = std::max(now, lastSeq + 1);
            upsert.bind(1, user.id)
                .bind(2, record.collection)
                .bind(3, record.uuid)
                .bind(4, record.payload)
                .bind(5, record.updatedMs)
                .bind(6, record.deleted)
                .bind(7, seq);
            upsert.run();
            if (db->changes() > 0) {
                lastSeq = seq;
                if (!ownFirst) ownFirst = seq;
            } else {
                stored.bind(1, user.id).bind(2, record.collection).bind(3, record.uuid);
                if (stored.step()) {
                    superseded.push_back(Row{record.collection, record.uuid, stored.text(0),
                                             stored.integer(1), stored.integer(2) != 0,
                                             stored.integer(3)});
                }
                stored.reset();
            }
            upsert.reset();
        }
        db->prepare("UPDATE users SET last_seq = ? WHERE id = ?")
            .bind(1, lastSeq)
            .bind(2, user.id)
            .run();
    }

    // A cursor beyond anything stored comes from before a reset of the server.
    if (cursor > lastSeq || cursor < 0) cursor = 0;

    const int pageSize = context.config.pageSize;
    // The page leaves out what this request just stored: the device sent
    // those very versions and would only drop them again.
    Statement pull = db->prepare(
        "SELECT collection, uuid, payload, updated_ms, deleted, seq FROM records "
        "WHERE user_id = ? AND seq > ? AND seq NOT BETWEEN ? AND ? ORDER BY seq LIMIT ?");
    pull.bind(1, user.id)
        .bind(2, cursor)
        .bind(3, ownFirst.value_or(1))
        .bind(4, ownFirst ? lastSeq : 0)
        .bind(5, pageSize + 1);
    std::vector<Row> rows;
    while (pull.step()) {
        rows.push_back(Row{static_cast<int>(pull.integer(0)), pull.text(1), pull.text(2),
                           pull.integer(3), pull.integer(4) != 0, pull.integer(5)});
    }
    const bool hasMore = static_cast<int>(rows.size()) > pageSize;
    if (hasMore) rows.pop_back();
    // Without more to come, everything up to the newest change has been
    // delivered or came from this very request.
    const std::int64_t nextCursor = hasMore ? rows.back().seq : lastSeq;

    tx.commit();
    sendJsonText(res, 200, syncReply(rows, nextCursor, hasMore, rejected, superseded));
}

}  // namespace

void registerSyncRoutes(Router& router) {
    ServerContext *context = &router.context();
    router.userRoute(Router::Method::Post, "sync",
                     [context](const httplib::Request& req, httplib::Response& res,
                               const AuthUser& user) { sync(*context, req, res, user); });
}
