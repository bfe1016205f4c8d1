#include "sync.h"

#include "http_util.h"
#include "json_scan.h"
#include "router.h"

#include <array>
#include <charconv>
#include <limits>
#include <unordered_set>

namespace {

// The synced collections, in the order every reply lists them. A record's
// collection is stored as its index here.
constexpr std::array<std::string_view, 13> kCollections = {
    "clients",          "projects", "milestones",    "tasks",    "time_entries",   "invoices",
    "payment_records",  "notes",    "scope_changes", "expenses", "ledger_entries", "ledger_rules",
    "project_templates"};

// At most what one device sends in a pass: 500 records of each collection.
constexpr std::size_t kMaxPushedRecords = kCollections.size() * 500;
// A reply page stops growing at about this size; has_more covers the rest.
constexpr std::size_t kMaxReplyBytes = 8 * 1024 * 1024;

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

// A whole number that fits a stored integer; anything else is none.
std::optional<std::int64_t> integerValue(std::string_view text) {
    // Plain digits, as every client sends its stamps, need no parser.
    if (!text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == text.npos &&
        (text.size() == 1 || text.front() != '0')) {
        std::int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    const Json value = Json::parse(text, nullptr, false);
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

// Reads one pushed record object. A record that can be named but not stored
// goes to `rejected`; one without a readable uuid cannot be answered for and
// is dropped. `checked` says the whole request already parsed as JSON;
// otherwise the record is judged on its own, so one bad record (a lone
// surrogate, a number beyond a double, bytes that are not UTF-8) does not
// fail the rest.
std::optional<Pushed> readRecord(int collection, std::string_view item, std::size_t maxPayload,
                                 bool checked, std::vector<std::string>& rejected) {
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
    if (uuidText.find('\\') == std::string_view::npos) {
        record.uuid = uuidText.substr(1, uuidText.size() - 2);
    } else {
        const Json uuid = Json::parse(uuidText, nullptr, false);
        if (!uuid.is_string()) return std::nullopt;
        record.uuid = uuid.get<std::string>();
    }
    record.collection = collection;
    record.payload = payload;

    bool ok = (checked || Json::accept(item)) && collection >= 0 && isUuid(record.uuid) &&
              !payload.empty() && payload.front() == '{' && payload.size() <= maxPayload;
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

// Rows one INSERT stores at most; a push takes the largest that fit, so that
// a connection keeps few statements prepared.
constexpr std::array<std::size_t, 5> kBatchSizes = {256, 64, 16, 4, 1};

std::string upsertSql(std::size_t rows) {
    std::string sql =
        "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
        "VALUES ";
    for (std::size_t i = 0; i < rows; ++i) sql += i == 0 ? "(?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?)";
    // The stamps are compared here: a record replaces only an older copy.
    sql +=
        " ON CONFLICT (user_id, collection, uuid) DO UPDATE SET payload = excluded.payload, "
        "updated_ms = excluded.updated_ms, deleted = excluded.deleted, seq = excluded.seq "
        "WHERE excluded.updated_ms > records.updated_ms RETURNING seq";
    return sql;
}

// Stores pushed records from `start` on in one statement, record i under
// change number base + i; marks the ones stored in `accepted` and gives how
// many it took. One statement never holds one record twice (PostgreSQL
// refuses to change a row twice in one statement), so a repeat goes into
// the next.
std::size_t upsertBatch(Connection& db, std::int64_t userId, const std::vector<Pushed>& pushed,
                        std::size_t start, std::int64_t base, std::vector<bool>& accepted) {
    const std::size_t limit = std::min(kBatchSizes.front(), pushed.size() - start);
    std::unordered_set<std::string_view> uuids;
    std::size_t count = 0;
    while (count < limit) {
        const Pushed& record = pushed[start + count];
        // A uuid is unique enough: the same uuid in two collections only
        // starts one statement more.
        if (!uuids.insert(record.uuid).second) break;
        ++count;
    }
    count = *std::find_if(kBatchSizes.begin(), kBatchSizes.end(),
                          [&](std::size_t size) { return size <= count; });
    Statement upsert = db.prepare(upsertSql(count));
    int index = 1;
    for (std::size_t i = start; i < start + count; ++i) {
        const Pushed& record = pushed[i];
        upsert.bind(index, userId)
            .bind(index + 1, record.collection)
            .bind(index + 2, record.uuid)
            .bind(index + 3, record.payload)
            .bind(index + 4, record.updatedMs)
            .bind(index + 5, record.deleted)
            .bind(index + 6, base + static_cast<std::int64_t>(i));
        index += 7;
    }
    while (upsert.step()) {
        const std::int64_t offset = upsert.integer(0) - base;
        if (offset >= 0 && static_cast<std::size_t>(offset) < pushed.size())
            accepted[static_cast<std::size_t>(offset)] = true;
    }
    return count;
}

void sync(ServerContext& context, const Request& req, Response& res, const AuthUser& user) {
    const std::string_view body = req.body;
    // Most requests are valid as they stand: well formed, UTF-8, and nothing
    // in them that could fail to decode, which a scan shows faster than a
    // parse. The rest parse whole, or may still be sound but for some
    // records, which are then judged one by one.
    requireShallowJson(body);
    if (!json_scan::wellFormed(body)) throw HttpError(400, "invalid_json");
    const bool checked = (json_scan::plain(body) && isValidUtf8(body)) || Json::accept(body);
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
        if (!value) {
            const Json number = Json::parse(cursorText, nullptr, false);
            if (!number.is_number_unsigned())
                throw HttpError::validation("last_pulled_ms",
                                            "The last_pulled_ms must be an integer.");
        }
        // Beyond any stored number: from before a reset, read from the start.
        cursor = value.value_or(-1);
    }

    std::vector<Pushed> pushed;
    std::vector<std::string> rejected;
    if (!changesText.empty() && changesText != "null") {
        if (changesText.front() != '{')
            throw HttpError::validation("changes", "The changes must be an object.");
        // One walk over the records: counting them is no reason to scan
        // every payload once more.
        std::size_t count = 0;
        json_scan::forEachMember(changesText, [&](const std::string& name, std::string_view list) {
            if (list.empty() || list.front() != '[') return;
            const int collection = collectionIndex(name);
            json_scan::forEachElement(list, [&](std::string_view item) {
                if (++count > kMaxPushedRecords) throw HttpError(413, "too_many_records");
                if (auto record = readRecord(collection, item, context.config.maxRecordBytes,
                                             checked, rejected))
                    pushed.push_back(std::move(*record));
            });
        });
    }

    auto db = context.db.connect();
    // The account's newest change number; 401 once the account is gone.
    // In a write transaction the row stays locked to the commit, so that one
    // account's pushes take their change numbers in turn on any process.
    auto readLastSeq = [&](Connection& connection, bool forWrite) {
        Statement seqQuery =
            connection.prepare(std::string("SELECT last_seq FROM users WHERE id = ?")
                                   .append(forWrite ? connection.forUpdate() : ""));
        seqQuery.bind(1, user.id);
        if (!seqQuery.step()) throw HttpError(401, "unauthenticated");
        return seqQuery.integer(0);
    };
    // The change numbers this request stored, first..last.
    std::optional<std::pair<std::int64_t, std::int64_t>> own;
    // Pushed records the server kept its own equal or newer copy of: the
    // device takes that copy, so that equal stamps cannot leave it different.
    std::vector<Row> superseded;

    // The whole push is one transaction: every collection's records are
    // stored, or (on a failure anywhere) none. On SQLite, pushes that queue
    // for the writer share one durable commit.
    if (!pushed.empty()) {
        context.db.writeTogether(db, [&](Connection& writer) {
            own.reset();
            superseded.clear();
            const std::int64_t lastSeq = readLastSeq(writer, true);
            // Each record may take the next number of the account's change
            // sequence: the wall clock, or one past the last when the clock
            // has not moved on. The sequence, not the devices' stamps, is the
            // cursor; the numbers of records the server's own copy wins over
            // stay unused.
            const std::int64_t base = std::max(nowMs(), lastSeq + 1);
            std::vector<bool> accepted(pushed.size(), false);
            for (std::size_t start = 0; start < pushed.size();)
                start += upsertBatch(writer, user.id, pushed, start, base, accepted);
            Statement stored = writer.prepare(
                "SELECT payload, updated_ms, deleted, seq FROM records "
                "WHERE user_id = ? AND collection = ? AND uuid = ?");
            for (std::size_t i = 0; i < pushed.size(); ++i) {
                const std::int64_t seq = base + static_cast<std::int64_t>(i);
                if (accepted[i]) {
                    if (!own) own.emplace(seq, seq);
                    own->second = seq;
                    continue;
                }
                const Pushed& record = pushed[i];
                stored.bind(1, user.id).bind(2, record.collection).bind(3, record.uuid);
                if (stored.step()) {
                    superseded.push_back(Row{record.collection, record.uuid, stored.text(0),
                                             stored.integer(1), stored.integer(2) != 0,
                                             stored.integer(3)});
                }
                stored.reset();
            }
            if (own) {
                writer.prepare("UPDATE users SET last_seq = ? WHERE id = ?")
                    .bind(1, own->second)
                    .bind(2, user.id)
                    .run();
            }
        });
    }

    Transaction tx(*db, Transaction::Mode::Read);
    const std::int64_t lastSeq = readLastSeq(*db, false);

    // A cursor beyond anything stored comes from before a reset of the server.
    if (cursor > lastSeq || cursor < 0) cursor = 0;

    const int pageSize = context.config.pageSize;
    // The page leaves out what this request just stored: the device sent
    // those very versions and would only drop them again.
    // The account's row stayed locked from the first number to the last, so
    // nobody else's change falls between them.
    Statement pull = db->prepare(
        "SELECT collection, uuid, payload, updated_ms, deleted, seq FROM records "
        "WHERE user_id = ? AND seq > ? AND seq NOT BETWEEN ? AND ? ORDER BY seq LIMIT ?");
    pull.bind(1, user.id)
        .bind(2, cursor)
        .bind(3, own ? own->first : 0)
        .bind(4, own ? own->second : -1)
        .bind(5, pageSize + 1);
    std::vector<Row> rows;
    std::size_t bytes = 0;
    bool hasMore = false;
    while (pull.step()) {
        Row row{static_cast<int>(pull.integer(0)),
                pull.text(1),
                pull.text(2),
                pull.integer(3),
                pull.integer(4) != 0,
                pull.integer(5)};
        const std::size_t size = row.payload.size() + row.uuid.size() + 64;
        if (static_cast<int>(rows.size()) == pageSize ||
            (!rows.empty() && bytes + size > kMaxReplyBytes)) {
            hasMore = true;
            break;
        }
        bytes += size;
        rows.push_back(std::move(row));
    }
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
                     [context](const Request& req, Response& res, const AuthUser& user) {
                         sync(*context, req, res, user);
                     });
}
