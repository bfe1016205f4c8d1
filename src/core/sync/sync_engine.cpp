#include "core/sync/sync_engine.h"

#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/db/store_events.h"
#include "core/db/trusted_clock.h"
#include "core/models/date_text.h"
#include "core/models/record_view.h"
#include "core/screens/screen_call.h"
#include "core/session/session.h"
#include "core/utils/device_clock.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

// Processor time of the calling thread, in ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

using SentList = std::vector<std::pair<QString, std::int64_t>>;

QString cursorKey() {
    return SettingsKeys::key(SettingsKeys::syncCursor);
}

std::int64_t storedCursor() {
    bool ok = false;
    const qint64 value = LocalStore::getSetting(cursorKey()).value_or(QString()).toLongLong(&ok);
    return ok ? value : 0;
}

struct Envelope {
    QString uuid;
    Json payload;
    std::int64_t stamp = 0;
    bool deleted = false;
};

// The record object of a reply; nullopt (with a debug line) when it is malformed.
// The payload is moved out of item.
std::optional<Envelope> readEnvelope(const QString& what, Json& item) {
    const auto skip = [&what](const QString& why) -> std::optional<Envelope> {
        qCDebug(lcSync).noquote() << "sync: skipping" << what << "record:" << why;
        return std::nullopt;
    };
    if (!item.is_object()) return skip(QStringLiteral("not an object"));
    const auto uuid = item.find("uuid");
    if (uuid == item.end() || !uuid->is_string()) return skip(QStringLiteral("no uuid text"));
    Envelope e;
    e.uuid = QString::fromStdString(uuid->get<std::string>());
    const QString& key = e.uuid;

    e.payload = Json::object();
    if (const auto p = item.find("payload"); p != item.end() && !p->is_null()) {
        if (!p->is_object()) return skip(key + QStringLiteral(": payload is not an object"));
        e.payload = std::move(*p);
    }
    if (const auto s = item.find("updated_ms"); s != item.end() && !s->is_null()) {
        if (s->is_number_unsigned() &&
            s->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return skip(key + QStringLiteral(": stamp out of range"));
        if (!s->is_number_integer()) return skip(key + QStringLiteral(": stamp is not an integer"));
        e.stamp = s->get<std::int64_t>();
    }
    if (const auto d = item.find("deleted"); d != item.end() && !d->is_null()) {
        if (!d->is_boolean()) return skip(key + QStringLiteral(": deleted is not a bool"));
        e.deleted = d->get<bool>();
    }
    return e;
}

// The repositories take what a pass stored without reading the store again.
using StoredLists = StoredCollections;

StoredText storedTextOf(const QString& uuid, const Json& payload, std::int64_t stamp,
                        bool deleted) {
    return {uuid, QByteArray::fromStdString(
                      StoredRecord::encode(uuid, payload, stamp, deleted, false, false))};
}

void noteStored(StoredLists& lists, const QString& collection, StoredText record) {
    auto it = std::find_if(lists.begin(), lists.end(),
                           [&collection](const auto& entry) { return entry.first == collection; });
    if (it == lists.end()) it = lists.insert(lists.end(), {collection, {}});
    it->second.push_back(std::move(record));
}

// Hands what a sync stored to the repositories in one go, so that each takes
// one sorted merge per sync rather than one per page. A record changed here
// since it was stored is left out: its list already shows the saved copy.
void announceStored(StoredLists& lists) {
    try {
        for (auto& [collection, records] : lists) {
            const std::vector<StoredRecord> dirty = LocalStore::dirtyRecords(collection);
            if (dirty.empty()) continue;
            QSet<QString> changedHere;
            for (const StoredRecord& r : dirty) changedHere.insert(r.uuid);
            std::erase_if(records, [&changedHere](const StoredText& r) {
                return changedHere.contains(r.uuid);
            });
        }
        std::erase_if(lists, [](const auto& entry) { return entry.second.empty(); });
        if (!lists.empty()) emit storeEventsProvider().storedBySync(lists);
    } catch (const std::exception& e) {
        qCDebug(lcSync).noquote() << "sync: handing the stored records over failed:" << e.what();
    }
}

// One record of a reply's pull, read and not yet stored: its payload is
// the text of an object within the reply, or, where the parser read the
// record, its tree.
struct Pulled {
    QString collection;
    QString uuid;
    RecordValue payload;
    std::optional<Json> tree;
    std::int64_t stamp = 0;
    bool deleted = false;
};

// A missing or null payload is an empty one.
RecordValue emptyPayload() {
    RecordValue empty;
    empty.kind = RecordValue::Kind::Object;
    empty.text = "{}";
    return empty;
}

Pulled pulledFrom(const QString& collection, Envelope e) {
    Pulled p{collection, std::move(e.uuid), {}, std::move(e.payload), e.stamp, e.deleted};
    return p;
}

QString pulledWhat(const QString& collection) {
    return QStringLiteral("a pulled ") + collection;
}

// A pulled record object read from its text, or nullopt where the text
// does not plainly give a record of the expected types: the parser then
// reads that record and decides, as it did for every record.
std::optional<Pulled> pulledFromText(const QString& collection, const RecordValue& item) {
    using Kind = RecordValue::Kind;
    RecordView view;
    if (!view.read(item.text)) return std::nullopt;
    const RecordValue *uuid = view.find("uuid");
    if (!uuid || uuid->kind != Kind::Text) return std::nullopt;
    Pulled p{collection, uuid->toQString(), emptyPayload(), std::nullopt, 0, false};
    if (const RecordValue *payload = view.find("payload"); payload && payload->kind != Kind::Null) {
        if (payload->kind != Kind::Object) return std::nullopt;
        p.payload = *payload;
    }
    if (const RecordValue *stamp = view.find("updated_ms"); stamp && stamp->kind != Kind::Null) {
        if (stamp->kind != Kind::Integer) return std::nullopt;
        p.stamp = stamp->integer;
    }
    if (const RecordValue *deleted = view.find("deleted"); deleted && deleted->kind != Kind::Null) {
        if (deleted->kind != Kind::Boolean) return std::nullopt;
        p.deleted = deleted->flag;
    }
    return p;
}

// The records of a pull parsed into a tree, in the reply's order.
void readPulled(Json& pull, std::vector<Pulled>& out) {
    for (auto&& [name, records] : pull.items()) {
        const QString collection = QString::fromStdString(name);
        if (!LocalStore::collections().contains(collection) || !records.is_array()) continue;
        for (Json& item : records) {
            if (auto e = readEnvelope(pulledWhat(collection), item))
                out.push_back(pulledFrom(collection, std::move(*e)));
        }
    }
}

// The records of a pull read from its text, in the reply's order; what the
// text reader leaves to the parser is parsed, record by record.
void readPulled(const RecordValue& pull, std::vector<Pulled>& out) {
    RecordView lists;
    if (!lists.read(pull.text) || lists.repeatsAName()) {
        Json tree = Json::parse(pull.text);
        readPulled(tree, out);
        return;
    }
    lists.forEachMember([&out](std::string_view name, const RecordValue& records) {
        const QString collection = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (!LocalStore::collections().contains(collection) ||
            records.kind != RecordValue::Kind::Array)
            return;
        RecordView::forEachElement(records, [&](const RecordValue& item) {
            if (item.kind != RecordValue::Kind::Object) {
                qCDebug(lcSync).noquote()
                    << "sync: skipping" << pulledWhat(collection) << "record: not an object";
                return;
            }
            if (auto p = pulledFromText(collection, item)) {
                out.push_back(std::move(*p));
                return;
            }
            Json tree = Json::parse(item.text);
            if (auto e = readEnvelope(pulledWhat(collection), tree))
                out.push_back(pulledFrom(collection, std::move(*e)));
        });
    });
}

// A member of a reply read from its text, as the parsed tree holds it; a
// number that is not a 64-bit integer is left to the parser (nullopt).
std::optional<Json> treeOf(const RecordValue& value) {
    using Kind = RecordValue::Kind;
    switch (value.kind) {
        case Kind::Null:
            return Json(nullptr);
        case Kind::Boolean:
            return Json(value.flag);
        case Kind::Integer:
            // The parser keeps a number without a sign as unsigned.
            if (value.integer >= 0) return Json(std::uint64_t(value.integer));
            return Json(std::int64_t(value.integer));
        case Kind::Text:
            return Json(value.toUtf8());
        case Kind::Array:
        case Kind::Object:
            return Json::parse(value.text);
        case Kind::Number:
            break;
    }
    return std::nullopt;
}

// A reply's text read: every member but the records pulled as a tree, and
// those records ready for the store. Text the reader cannot vouch for is
// parsed whole, as before; what is not a JSON object reads as an empty one.
struct ReadReply {
    Json members = Json::object();
    std::vector<Pulled> pulled;
};

ReadReply readReply(const QByteArray& text) {
    ReadReply out;
    RecordView view;
    if (view.read(std::string_view(text.constData(), std::size_t(text.size())))) {
        bool whole = true;
        view.forEachMember([&](std::string_view name, const RecordValue& value) {
            if (name == "pull" || !whole) return;
            auto member = treeOf(value);
            if (!member) {
                whole = false;
                return;
            }
            out.members[std::string(name)] = std::move(*member);
        });
        if (whole) {
            if (const RecordValue *pull = view.find("pull");
                pull && pull->kind == RecordValue::Kind::Object)
                readPulled(*pull, out.pulled);
            return out;
        }
        out.members = Json::object();
    }
    const std::string_view whole(text.constData(), std::size_t(text.size()));
    if (RecordView::nestsDeeperThan(whole, RecordView::kMaxParsedNesting))
        throw std::runtime_error("the sync reply nests deeper than any record does");
    Json parsed = Json::parse(whole.begin(), whole.end(), nullptr, false);
    if (!parsed.is_object()) return out;
    out.members = std::move(parsed);
    if (const auto pull = out.members.find("pull"); pull != out.members.end() && pull->is_object())
        readPulled(*pull, out.pulled);
    return out;
}

// One pulled record into the store. A record that cannot be stored is
// skipped with a debug line: it must never stall the rest of the sync.
// Store failures (a full disk) still throw and fail the sync.
std::optional<StoredText> applyPulled(const Pulled& p) {
    try {
        if (p.tree) {
            if (!LocalStore::applyRemote(p.collection, p.uuid, *p.tree, p.stamp, p.deleted))
                return std::nullopt;
            return storedTextOf(p.uuid, *p.tree, p.stamp, p.deleted);
        }
        QByteArray envelope =
            LocalStore::applyRemoteText(p.collection, p.uuid, p.payload, p.stamp, p.deleted);
        if (envelope.isNull()) return std::nullopt;
        return StoredText{p.uuid, std::move(envelope)};
    } catch (const std::invalid_argument& ex) {
        // A key the box cannot hold (over 255 bytes) and the like.
        qCDebug(lcSync).noquote() << "sync: skipping a pulled" << p.collection
                                  << "record:" << p.uuid.left(64) + QStringLiteral(": ")
                                  << QString::fromUtf8(ex.what());
        return std::nullopt;
    }
}

// The server kept its own copy of a record we sent: take it, unless the record
// changed here again since it was sent. Notes what it stored.
void applySuperseded(Json& item, const QHash<QString, QHash<QString, std::int64_t>>& sent,
                     StoredLists& stored) {
    const auto skip = [](const QString& why) {
        qCDebug(lcSync).noquote() << "sync: skipping a superseded record:" << why;
    };
    if (!item.is_object()) return skip(QStringLiteral("not an object"));
    const auto c = item.find("collection");
    if (c == item.end() || !c->is_string()) return skip(QStringLiteral("no collection text"));
    const QString collection = QString::fromStdString(c->get<std::string>());
    if (!LocalStore::collections().contains(collection))
        return skip(QStringLiteral("unknown collection ") + collection.left(64));
    auto e = readEnvelope(QStringLiteral("a superseded ") + collection, item);
    if (!e) return;
    const auto list = sent.constFind(collection);
    if (list == sent.cend() || !list->contains(e->uuid))
        return skip(e->uuid.left(64) + QStringLiteral(" was not sent"));
    const std::int64_t sentStamp = list->value(e->uuid);
    // The server keeps a push only when it is strictly newer, so its copy is
    // never older than what we sent.
    if (e->stamp < sentStamp) return skip(e->uuid + QStringLiteral(": older than the copy sent"));
    if (LocalStore::applySuperseded(collection, e->uuid, e->payload, e->stamp, e->deleted,
                                    sentStamp)) {
        noteStored(stored, collection, storedTextOf(e->uuid, e->payload, e->stamp, e->deleted));
    } else if (const auto local = LocalStore::record(collection, e->uuid);
               local && local->updatedMs != sentStamp) {
        // Changed here again since it was sent: it stays dirty and goes out again.
        qDebug().noquote() << "sync: keeping" << e->uuid << "changed since it was sent";
    }
}

// Outside the coroutine: GCC mishandles initializer lists in a coroutine frame.
Json sentObject(const StoredRecord& r) {
    Json item = Json::object();
    item["uuid"] = r.uuid.toStdString();
    item["payload"] = r.payload;
    item["updated_ms"] = r.updatedMs;
    item["deleted"] = r.deleted;
    return item;
}

}  // namespace

SyncEngine::SyncEngine(QObject *parent) : QObject(parent) {
    m_debounce.setSingleShot(true);
    m_retry.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, &SyncEngine::requestSync);
    connect(&m_retry, &QTimer::timeout, this,
            [this] { ScreenCall::start(this, syncIfStale(m_timings.retryMinInterval), "sync"); });

    if (const auto text = LocalStore::getSetting(SettingsKeys::key(SettingsKeys::lastSyncAt))) {
        m_info.lastSyncAt = DateText::parse(*text);
    }
    m_info.pendingCount = LocalStore::syncCounts();
}

SyncEngine *SyncEngine::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(syncEngineProvider());
}

void SyncEngine::publish(SyncInfo info) {
    if (info == m_info) return;
    m_info = std::move(info);
    emit infoChanged();
}

// A sync nobody waits for (timers, views): nothing may escape into the event loop.
void SyncEngine::requestSync() {
    ScreenCall::start(this, sync(), "sync");
}

void SyncEngine::requestSyncIfStale() {
    ScreenCall::start(this, syncIfStale(kStaleInterval), "sync");
}

QCoro::Task<bool> SyncEngine::sync() {
    if (m_info.syncing) {
        m_again = true;
        co_return false;
    }
    // Nothing starts under a session that is signing out.
    if (!sessionProvider().acceptsRequests()) co_return false;
    m_again = false;
    const bool result = co_await runSync();
    try {
        // Only the sync that still owns the flag may plan the repeat.
        if (!m_info.syncing && m_again && LocalStore::syncCounts() > 0) {
            m_again = false;
            startDebounce(m_timings.repeat);
        }
    } catch (const std::exception& e) {
        qCDebug(lcSync).noquote() << "sync: planning the repeat failed:" << e.what();
    }
    co_return result;
}

QCoro::Task<bool> SyncEngine::syncIfStale(Ms minInterval) {
    if (m_lastAttempt && m_lastAttempt->msecsTo(DeviceClock::now()) < minInterval.count()) {
        co_return false;
    }
    co_return co_await sync();
}

void SyncEngine::startDebounce(Ms interval) {
    m_debounce.stop();
    m_debounce.start(interval);
}

void SyncEngine::scheduleRetry() {
    m_retry.stop();
    if (LocalStore::syncCounts() != 0) m_retry.start(m_timings.retry);
}

void SyncEngine::fail() {
    publish(m_info.copyWith(false, true));
    try {
        scheduleRetry();
    } catch (const std::exception& e) {
        qCDebug(lcSync).noquote() << "sync: planning the retry failed:" << e.what();
    }
}

void SyncEngine::noteLocalChange() {
    publish(m_info.copyWith(std::nullopt, std::nullopt, LocalStore::syncCounts()));
    if (!sessionProvider().acceptsRequests()) return;
    startDebounce(m_timings.debounce);
}

void SyncEngine::resetForLogout() {
    m_lastAttempt.reset();
    m_debounce.stop();
    m_retry.stop();
    m_again = false;
    publish(SyncInfo{});
}

QCoro::Task<bool> SyncEngine::runSync() {
    const quint64 run = ++m_run;
    publish(m_info.copyWith(true));
    m_lastAttempt = DeviceClock::now();
    SessionController& session = sessionProvider();
    const quint64 generation = session.generation();
    // Checked before a reply is read: a reply to another session's request
    // (401 and 200 alike) reads and writes nothing, its cursor included.
    const auto sessionChanged = [&session, generation] {
        return !session.acceptsRequests() || session.generation() != generation;
    };
    // A sync that lost its session applies nothing more and reports no failure.
    const auto endStale = [this, run] {
        if (m_run == run) publish(m_info.copyWith(false));
        return false;
    };

    // What this sync stored, for the repositories once it ends.
    StoredLists stored;
    m_spent = {};
    std::optional<ApiException> apiFailure;
    try {
        bool firstPass = true;
        bool more = true;
        while (more) {
            Json body = Json::object();
            body["last_pulled_ms"] = storedCursor();
            std::vector<std::pair<QString, SentList>> sent;
            if (firstPass) {
                Json changes = Json::object();
                for (const QString& collection : LocalStore::collections()) {
                    SentList list;
                    Json records = Json::array();
                    for (const StoredRecord& r : LocalStore::dirtyRecords(collection)) {
                        if (!LocalStore::isSyncableUuid(r.uuid)) continue;
                        records.push_back(sentObject(r));
                        list.emplace_back(r.uuid, r.updatedMs);
                        if (int(list.size()) == kBatchLimit) break;
                    }
                    if (list.empty()) continue;
                    changes[collection.toStdString()] = std::move(records);
                    sent.emplace_back(collection, std::move(list));
                }
                if (!changes.empty()) body["changes"] = std::move(changes);
                firstPass = false;
            }
            const double asked = threadCpuMs();
            const QByteArray reply =
                co_await apiClientProvider().postForText(QString::fromLatin1("sync"), body);
            m_spent.requestsMs += threadCpuMs() - asked;
            if (sessionChanged()) co_return endStale();
            more = applyReply(reply, sent, stored);
        }
        if (sessionChanged()) co_return endStale();
        const double announcing = threadCpuMs();
        announceStored(stored);
        m_spent.reposMs += threadCpuMs() - announcing;
        const QDateTime now = DeviceClock::now();
        LocalStore::setSetting(SettingsKeys::key(SettingsKeys::lastSyncAt),
                               DateText::fromDate(now));
        m_retry.stop();
        publish(SyncInfo{false, now, false, LocalStore::syncCounts()});
        co_return true;
    } catch (const ApiException& e) {
        apiFailure = e;
    } catch (const std::exception& e) {
        qCDebug(lcSync).noquote() << QStringLiteral("sync failed: ") + QString::fromUtf8(e.what());
        if (sessionChanged()) co_return endStale();
        announceStored(stored);
        fail();
        co_return false;
    } catch (...) {
        qCDebug(lcSync).noquote() << "sync failed: unknown error";
        if (sessionChanged()) co_return endStale();
        announceStored(stored);
        fail();
        co_return false;
    }

    QString line = QStringLiteral("sync failed: ") + apiFailure->text();
    if (const auto first = apiFailure->firstValidationError())
        line += QStringLiteral(" — ") + *first;
    qCDebug(lcSync).noquote() << line;
    // A failure of the old token (a 401 after a sign-out and a new sign-in)
    // must never sign out the session that replaced it.
    if (sessionChanged()) co_return endStale();
    bool handled = false;
    try {
        handled = co_await session.handleApiFailure(*apiFailure, generation);
    } catch (const std::exception& e) {
        qCDebug(lcSync).noquote() << "sync: handling the failure failed:" << e.what();
    }
    if (handled) co_return false;
    if (sessionChanged()) co_return endStale();
    // The passes before the failure stored their records: the lists show them.
    announceStored(stored);
    fail();
    co_return false;
}

bool SyncEngine::applyReply(const QByteArray& text,
                            const std::vector<std::pair<QString, SentList>>& sent,
                            StoredCollections& changed) {
    const double reading = threadCpuMs();
    ReadReply read = readReply(text);
    const double storing = threadCpuMs();
    m_spent.readMs += storing - reading;
    struct Spent {
        double& ms;
        double from;
        ~Spent() { ms += threadCpuMs() - from; }
    } spent{m_spent.storeMs, storing};

    Json& reply = read.members;
    // A reply without a cursor is not a sync reply (a proxy page, a bare {}):
    // marking the sent records clean on its word would lose them.
    const auto next = reply.find("next_cursor_ms");
    if (next == reply.end() || next->is_null())
        throw std::runtime_error("the sync reply has no next_cursor_ms");

    QSet<QString> rejected;
    if (const auto r = reply.find("size_rejected"); r != reply.end() && r->is_array()) {
        for (const Json& item : *r) rejected.insert(jsonText(item));
    }
    for (const auto& [collection, list] : sent) {
        SentList accepted;
        accepted.reserve(list.size());
        for (const auto& entry : list) {
            if (!rejected.contains(entry.first)) accepted.push_back(entry);
        }
        LocalStore::markClean(collection, accepted);
    }

    if (const auto superseded = reply.find("superseded");
        superseded != reply.end() && superseded->is_array()) {
        QHash<QString, QHash<QString, std::int64_t>> sentStamps;
        for (const auto& [collection, list] : sent) {
            auto& stamps = sentStamps[collection];
            for (const auto& [uuid, stamp] : list) stamps.insert(uuid, stamp);
        }
        for (Json& item : *superseded) applySuperseded(item, sentStamps, changed);
    }
    for (const Pulled& p : read.pulled) {
        if (auto stored = applyPulled(p)) noteStored(changed, p.collection, std::move(*stored));
    }

    const QString previousCursor = LocalStore::getSetting(cursorKey()).value_or(QString());
    const QString cursor = jsonText(*next);
    LocalStore::setSetting(cursorKey(), cursor);
    TrustedClock::observeServerMs(reply.contains("server_ms") ? reply.at("server_ms") : Json());
    const auto hasMore = reply.find("has_more");
    const bool more = hasMore != reply.end() && hasMore->is_boolean() && hasMore->get<bool>();
    // A server that says "more" without moving its cursor would keep us here forever.
    if (more && cursor == previousCursor)
        throw std::runtime_error("the sync reply asks for more without moving the cursor");
    return more;
}

SyncEngine& syncEngineProvider() {
    static std::unique_ptr<SyncEngine> slot;
    return Providers::instance(slot, [] {
        auto engine = std::make_unique<SyncEngine>(nullptr);
        sessionProvider().addSignOutStep([] { syncEngineProvider().resetForLogout(); });
        return engine;
    });
}

#include "moc_sync_engine.cpp"
