/*
 * Hands out one repository per record type and lets callers reach it by type, by collection name
 * or from QML. All these routes end in repo<T>(), so views, sync and reloads work on the same
 * lists. Constructing a repository runs loadAll(), which reads the collection's box, so the local
 * store has to be usable by then. The row accessors near the top serve views: they turn a record
 * into JSON and that into a QVariant.
 */
#include "core/repos/repos.h"

#include "core/db/box.h"
#include "core/db/store_events.h"
#include "core/models/record_view.h"
#include "core/models/shared_texts.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

#include <QUuid>

#include <unordered_map>

// Recurses through objects and arrays. Signed and unsigned integers keep their 64-bit types, since
// a double would lose digits above 2^53. Null and other kinds without a case become an invalid
// QVariant: the parsed text {"a":[1,-1,null]} gives a map whose "a" is a list of a quint64 1, a
// qint64 -1 and an invalid QVariant.
QVariant jsonToVariant(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            QVariantMap map;
            for (const auto& [key, item] : value.items())
                map.insert(QString::fromStdString(key), jsonToVariant(item));
            return map;
        }
        case Json::value_t::array: {
            QVariantList list;
            list.reserve(qsizetype(value.size()));
            for (const auto& item : value) list.append(jsonToVariant(item));
            return list;
        }
        case Json::value_t::string:
            return QString::fromStdString(value.get<std::string>());
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
            return QVariant::fromValue(value.get<qint64>());
        case Json::value_t::number_unsigned:
            return QVariant::fromValue(value.get<quint64>());
        case Json::value_t::number_float:
            return value.get<double>();
        default:
            return {};
    }
}

// checkIndex also rejects rows and columns outside the model, which matters because uuidAt() and
// mapAt() do no bounds check of their own. RecordRole builds the record's whole map anew on each
// call, so a delegate that needs only the uuid should ask for that role.
QVariant RecordRepoModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
        case UuidRole:
            return uuidAt(index.row());
        case RecordRole:
            return jsonToVariant(mapAt(index.row()));
        default:
            return {};
    }
}

QHash<int, QByteArray> RecordRepoModel::roleNames() const {
    return {{UuidRole, "uuid"}, {RecordRole, "record"}};
}

// QML may pass any number, so the range is checked before mapAt() is reached: with 3 rows, both -1
// and 3 give an empty map.
QVariantMap RecordRepoModel::get(int row) const {
    if (row < 0 || row >= count()) return {};
    return jsonToVariant(mapAt(row)).toMap();
}

// Walks the rows through uuidAt(), so it needs no key order and also sees the right rows while a
// merge is running. Gives the first match, or -1 for none, at a cost that grows with the list.
int RecordRepoModel::rowOf(const QString& uuid) const {
    for (int row = 0; row < count(); ++row) {
        if (uuidAt(row) == uuid) return row;
    }
    return -1;
}

// Encodes each record back to its text so that the virtual overload is the one place that changes
// rows. That overload keeps pointers to the elements while it works, and texts outlives the call.
void RecordRepoModel::applyStored(const std::vector<StoredRecord>& stored) {
    std::vector<StoredText> texts;
    texts.reserve(stored.size());
    for (const StoredRecord& r : stored)
        texts.push_back({r.uuid, QByteArray::fromStdString(r.encode())});
    applyStored(texts);
}

// Callers have already written the store and changed their list by now. A directly connected
// listener runs inside the emit, and an exception let out of it would make a finished save look
// failed.
void announceLocalChange() {
    try {
        emit storeEventsProvider().changedLocally();
    } catch (const std::exception& e) {
        qCDebug(lcRepos).noquote() << "noting a local change failed:" << e.what();
    } catch (...) {
        qCDebug(lcRepos) << "noting a local change failed";
    }
}

// QString compares case-sensitively, both in the key order of the lists and in lookups, so new
// uuids keep to one case.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

namespace {

// Each instantiation has a static slot of its own, so the type alone selects the repository.
template <class T>
EntityRepo<T>& repo() {
    static std::unique_ptr<EntityRepo<T>> slot;
    return Providers::instance(slot, [] { return std::make_unique<EntityRepo<T>>(); });
}

using RepoGetter = RecordRepoModel *(*)();

// Gives the repository as its base class, so that the getters of all types share one pointer type
// and fit in one table.
template <class T>
RecordRepoModel *repoOf() {
    return &repo<T>();
}

// In the collection order of the local store.
const std::vector<std::pair<QString, RepoGetter>>& reloaders() {
    // Holds functions rather than repositories, so building the table loads no collection. Each
    // name must equal its type's kCollection: with a misspelt one, repoFor() finds nothing and
    // reloads and syncs pass the collection by without an error.
    static const std::vector<std::pair<QString, RepoGetter>> list = {
        {QStringLiteral("clients"), &repoOf<Client>},
        {QStringLiteral("projects"), &repoOf<Project>},
        {QStringLiteral("milestones"), &repoOf<Milestone>},
        {QStringLiteral("tasks"), &repoOf<TaskItem>},
        {QStringLiteral("time_entries"), &repoOf<TimeEntry>},
        {QStringLiteral("invoices"), &repoOf<Invoice>},
        {QStringLiteral("payment_records"), &repoOf<PaymentRecord>},
        {QStringLiteral("notes"), &repoOf<NoteItem>},
        {QStringLiteral("scope_changes"), &repoOf<ScopeChange>},
        {QStringLiteral("expenses"), &repoOf<Expense>},
        {QStringLiteral("ledger_entries"), &repoOf<LedgerEntry>},
        {QStringLiteral("ledger_rules"), &repoOf<LedgerRule>},
        {QStringLiteral("project_templates"), &repoOf<ProjectTemplate>},
    };
    return list;
}

}  // namespace

// These plain functions keep the slots private to this file. Each returns the same object that
// repoFor() gives for the collection's name.
EntityRepo<Client>& clientsRepoProvider() {
    return repo<Client>();
}
EntityRepo<Project>& projectsRepoProvider() {
    return repo<Project>();
}
EntityRepo<Milestone>& milestonesRepoProvider() {
    return repo<Milestone>();
}
EntityRepo<TaskItem>& tasksRepoProvider() {
    return repo<TaskItem>();
}
EntityRepo<TimeEntry>& timeEntriesRepoProvider() {
    return repo<TimeEntry>();
}
EntityRepo<Invoice>& invoicesRepoProvider() {
    return repo<Invoice>();
}
EntityRepo<PaymentRecord>& paymentRecordsRepoProvider() {
    return repo<PaymentRecord>();
}
EntityRepo<NoteItem>& notesRepoProvider() {
    return repo<NoteItem>();
}
EntityRepo<ScopeChange>& scopeChangesRepoProvider() {
    return repo<ScopeChange>();
}
EntityRepo<Expense>& expensesRepoProvider() {
    return repo<Expense>();
}
EntityRepo<LedgerEntry>& ledgerEntriesRepoProvider() {
    return repo<LedgerEntry>();
}
EntityRepo<LedgerRule>& ledgerRulesRepoProvider() {
    return repo<LedgerRule>();
}
EntityRepo<ProjectTemplate>& projectTemplatesRepoProvider() {
    return repo<ProjectTemplate>();
}

// Only the matching getter is called, so a lookup does not touch the other repositories.
RecordRepoModel *repoFor(const QString& collection) {
    for (const auto& [name, getter] : reloaders()) {
        if (name == collection) return getter();
    }
    return nullptr;
}

void reloadRepos(const QStringList& names) {
    for (const QString& name : names) {
        if (RecordRepoModel *r = repoFor(name)) r->reload();
    }
}

// Changes the lists only and writes nothing to the store: a record handed in without having been
// stored would vanish at the next reload.
void applyToRepos(const StoredCollections& stored) {
    for (const auto& [name, records] : stored) {
        if (RecordRepoModel *r = repoFor(name)) r->applyStored(records);
    }
}

// The element type here selects the applyStored() overload that first encodes the records to text.
void applyToRepos(const std::vector<std::pair<QString, std::vector<StoredRecord>>>& stored) {
    for (const auto& [name, records] : stored) {
        if (RecordRepoModel *r = repoFor(name)) r->applyStored(records);
    }
}

// The names come from the store, so a collection it lists without a row in reloaders() is skipped.
void reloadAllRepos() {
    reloadRepos(LocalStore::collections());
}

// The QML engine calls this to obtain the singleton. The object comes from the static slot and not
// from the engine, so both parameters go unused.
Repositories *Repositories::create(QQmlEngine *, QJSEngine *) {
    static std::unique_ptr<Repositories> slot;
    return Providers::forQml(
        Providers::instance(slot, [] { return std::make_unique<Repositories>(); }));
}

// EntityRepo is a class template, which moc cannot handle, so it has no meta-object of its own.
// QML therefore gets each repository as RecordRepoModel, the type its property declares.
RecordRepoModel *Repositories::clients() const {
    return Providers::forQml<RecordRepoModel>(clientsRepoProvider());
}
RecordRepoModel *Repositories::projects() const {
    return Providers::forQml<RecordRepoModel>(projectsRepoProvider());
}
RecordRepoModel *Repositories::milestones() const {
    return Providers::forQml<RecordRepoModel>(milestonesRepoProvider());
}
RecordRepoModel *Repositories::tasks() const {
    return Providers::forQml<RecordRepoModel>(tasksRepoProvider());
}
RecordRepoModel *Repositories::timeEntries() const {
    return Providers::forQml<RecordRepoModel>(timeEntriesRepoProvider());
}
RecordRepoModel *Repositories::invoices() const {
    return Providers::forQml<RecordRepoModel>(invoicesRepoProvider());
}
RecordRepoModel *Repositories::paymentRecords() const {
    return Providers::forQml<RecordRepoModel>(paymentRecordsRepoProvider());
}
RecordRepoModel *Repositories::notes() const {
    return Providers::forQml<RecordRepoModel>(notesRepoProvider());
}
RecordRepoModel *Repositories::scopeChanges() const {
    return Providers::forQml<RecordRepoModel>(scopeChangesRepoProvider());
}
RecordRepoModel *Repositories::expenses() const {
    return Providers::forQml<RecordRepoModel>(expensesRepoProvider());
}
RecordRepoModel *Repositories::ledgerEntries() const {
    return Providers::forQml<RecordRepoModel>(ledgerEntriesRepoProvider());
}
RecordRepoModel *Repositories::ledgerRules() const {
    return Providers::forQml<RecordRepoModel>(ledgerRulesRepoProvider());
}
RecordRepoModel *Repositories::projectTemplates() const {
    return Providers::forQml<RecordRepoModel>(projectTemplatesRepoProvider());
}

// Tries the quick reading from text first and decodes a record fully only when that is undecided.
// The constructor calls this while m_list is still being initialized, so it must not touch the
// members of EntityRepo; collection() is fine because the base class is complete by then.
template <class T>
typename EntityRepo<T>::List EntityRepo<T>::loadAll() const {
    auto out = std::make_shared<std::vector<T>>();
    Box& box = LocalStore::box(collection());
    out->reserve(std::size_t(box.size()));
    SharedTexts shared;
    // Each record's text goes once it is read: the list holds the records
    // now, the store need not hold their text as well.
    box.forEachReleasing([&](const QString& key, const QByteArray& value) {
        shared.setKey(key);
        std::optional<T> item;
        switch (readStored(std::string_view(value.constData(), std::size_t(value.size())), item)) {
            case StoredReading::Record:
                // The return ends the callback for this key only, and the walk goes on with the
                // next one.
                out->push_back(std::move(*item));
                return;
            case StoredReading::Tombstone:
                return;
            case StoredReading::Undecided:
                break;
        }
        // The store's own decoding tells what is wrong with it, or reads it after all.
        const std::optional<StoredRecord> record = LocalStore::record(collection(), key);
        // A tombstone can also come to light only here, after an undecided quick reading, and must
        // stay out of the list just the same.
        if (!record || record->deleted) return;
        try {
            out->push_back(T::fromMap(record->payload));
        } catch (const std::exception& e) {
            // One unreadable record must not take its whole collection away.
            qCDebug(lcRepos).noquote() << "skipping an unreadable" << collection() << "record"
                                       << record->uuid << ":" << e.what();
        }
    });
    // Attached last, once the list has its final rows, because a changed list needs a new index.
    UuidIndex::attach(out);
    return out;
}

// The header declares these instantiations extern, so other files rely on the code made here. They
// must follow the body of loadAll(), since an explicit instantiation covers only members defined
// before it. A new collection needs a line here, its extern twin, a provider and a row in
// reloaders().
template class EntityRepo<Client>;
template class EntityRepo<Project>;
template class EntityRepo<Milestone>;
template class EntityRepo<TaskItem>;
template class EntityRepo<TimeEntry>;
template class EntityRepo<Invoice>;
template class EntityRepo<PaymentRecord>;
template class EntityRepo<NoteItem>;
template class EntityRepo<ScopeChange>;
template class EntityRepo<Expense>;
template class EntityRepo<LedgerEntry>;
template class EntityRepo<LedgerRule>;
template class EntityRepo<ProjectTemplate>;

#include "moc_repos.cpp"
