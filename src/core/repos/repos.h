#pragma once

#include "core/db/local_store.h"
#include "core/db/store_events.h"
#include "core/models/models.h"
#include "core/models/record_view.h"
#include "core/models/uuid_index.h"
#include "core/repos/project_templates.h"
#include "core/utils/logging.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

// Made once, beside the records' readers (models.cpp): a file that also sees
// the template's body (record_json.h) does not make them again.
extern template StoredReading readStored(std::string_view, std::optional<Client>&);
extern template StoredReading readStored(std::string_view, std::optional<Project>&);
extern template StoredReading readStored(std::string_view, std::optional<Milestone>&);
extern template StoredReading readStored(std::string_view, std::optional<TaskItem>&);
extern template StoredReading readStored(std::string_view, std::optional<TimeEntry>&);
extern template StoredReading readStored(std::string_view, std::optional<Invoice>&);
extern template StoredReading readStored(std::string_view, std::optional<PaymentRecord>&);
extern template StoredReading readStored(std::string_view, std::optional<NoteItem>&);
extern template StoredReading readStored(std::string_view, std::optional<ScopeChange>&);
extern template StoredReading readStored(std::string_view, std::optional<Expense>&);
extern template StoredReading readStored(std::string_view, std::optional<LedgerEntry>&);
extern template StoredReading readStored(std::string_view, std::optional<LedgerRule>&);

// The list-model face of a repository: what views bind to. Each row is one
// live record, given as its map (role "record") and its uuid (role "uuid").
// Signals are precise: an insert on append, dataChanged on a replace, a
// remove on removal; a reset only on reload.
class RecordRepoModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("repositories are app-owned")
    Q_PROPERTY(QString collection READ collection CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)

  public:
    enum Role { UuidRole = Qt::UserRole + 1, RecordRole };

    explicit RecordRepoModel(QString collection, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_collection(std::move(collection)) {}

    [[nodiscard]] const QString& collection() const { return m_collection; }
    [[nodiscard]] virtual int count() const = 0;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : count();
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The record at row as a map; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE int rowOf(const QString& uuid) const;
    virtual void reload() = 0;
    // Takes what a sync stored for these keys (tombstones included) without
    // reading the store: only their rows change, and the list ends as a
    // reload would leave it.
    virtual void applyStored(const std::vector<StoredText>& stored) = 0;
    // The same, from the records as stored.
    void applyStored(const std::vector<StoredRecord>& stored);

  signals:
    // Every change of the list.
    void itemsChanged();

  protected:
    [[nodiscard]] virtual Json mapAt(int row) const = 0;
    [[nodiscard]] virtual QString uuidAt(int row) const = 0;

  private:
    QString m_collection;
};

// Tells whoever listens (the sync engine) that a record changed here; never fails.
void announceLocalChange();

// A new random version-4 uuid, 36 lower-case characters.
[[nodiscard]] QString newUuid();

// The repository of one collection: its state is the list of live records in
// key order after a load; a newly saved record is appended until the next
// reload. A stored record that its type cannot read is left out of the list
// with a debug line.
//
// A list nobody else holds is changed in place: copying 50,000 records for
// one save would stall the interface. A list a screen holds is not; the
// save of a record it lists then takes the list before it, once nobody holds
// that any more, brings its few stale rows up to date and changes that, so
// a screen that rebuilds after each save never costs a copy of the list.
template <class T>
class EntityRepo final : public RecordRepoModel {
  public:
    using List = std::shared_ptr<const std::vector<T>>;

    explicit EntityRepo(QObject *parent = nullptr)
        : RecordRepoModel(QString::fromLatin1(T::kCollection), parent)
        , m_list(loadAll())
        , m_sorted(inKeyOrder(*m_list)) {}

    [[nodiscard]] const std::vector<T>& items() const { return *m_list; }
    // The current list itself; it never changes once handed out.
    [[nodiscard]] List list() const { return m_list; }
    // Whether the current list is in strict key order (each uuid once).
    [[nodiscard]] bool listedInKeyOrder() const { return m_sorted; }
    [[nodiscard]] int count() const override {
        return m_merge ? int(m_merge->out.size() + m_list->size() - m_merge->next)
                       : int(m_list->size());
    }
    [[nodiscard]] std::optional<T> byUuid(const std::optional<QString>& uuid) const {
        return findByUuid(*m_list, uuid);
    }

    void reload() override {
        beginResetModel();
        dropSpare();
        m_list = loadAll();
        m_sorted = inKeyOrder(*m_list);
        endResetModel();
        emit itemsChanged();
    }

    using RecordRepoModel::applyStored;
    void applyStored(const std::vector<StoredText>& stored) override {
        if (stored.empty()) return;
        // The last word on each key, in key order.
        std::map<QString, const StoredText *> byKey;
        for (const StoredText& r : stored) byKey[r.uuid] = &r;
        const bool changed = m_sorted ? mergeSorted(byKey) : applyInPlace(byKey);
        if (changed) emit itemsChanged();
    }

    // Stores the record (new stamp, dirty) and puts it in the list. A failed
    // write throws and changes nothing.
    void save(const T& entity) {
        LocalStore::put(collection(), entity.uuid, entity.toMap());
        const int row = firstRowOf(entity.uuid);
        if (row >= 0) {
            replaceAt(std::size_t(row), entity);
            const QModelIndex at = index(row);
            emit dataChanged(at, at);
        } else {
            if (!m_list->empty() && !(m_list->back().uuid < entity.uuid)) m_sorted = false;
            std::vector<T>& list = writable();
            beginInsertRows({}, int(list.size()), int(list.size()));
            list.push_back(entity);
            endInsertRows();
        }
        emit itemsChanged();
        announceLocalChange();
    }

    // The same as save() for each record in turn, with the list walked
    // once instead of once per record: a listed record is replaced where
    // it stands, the others are appended in the given order with one
    // insert (a uuid given twice is listed once, with its last value), and
    // the list's change is announced once. A failed write throws after the
    // records stored before it are listed.
    void saveAll(const std::vector<T>& entities) {
        std::size_t stored = 0;
        std::exception_ptr failure;
        try {
            for (; stored < entities.size(); ++stored) {
                const T& entity = entities[stored];
                LocalStore::put(collection(), entity.uuid, entity.toMap());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (stored > 0) listAll(entities, stored);
        if (failure) std::rethrow_exception(failure);
    }

    // Tombstones the record, then takes it out of the list. A failed write
    // throws and changes nothing, so the list never hides a stored record.
    void remove(const QString& uuid) {
        LocalStore::softDelete(collection(), uuid);
        bool changed = false;
        for (int row = firstRowOf(uuid); row >= 0; row = firstRowOf(uuid)) {
            beginRemoveRows({}, row, row);
            std::vector<T>& list = writable();
            list.erase(list.begin() + row);
            endRemoveRows();
            changed = true;
        }
        if (changed) emit itemsChanged();
        announceLocalChange();
    }

  protected:
    [[nodiscard]] Json mapAt(int row) const override { return rowAt(row).toMap(); }
    [[nodiscard]] QString uuidAt(int row) const override { return rowAt(row).uuid; }

  private:
    // While a sorted merge runs, the rows are the merged ones followed by
    // the rest of the old list from `next` on.
    struct Merge {
        std::vector<T> out;
        std::size_t next = 0;
    };

    [[nodiscard]] const T& rowAt(int row) const {
        if (!m_merge) return (*m_list)[std::size_t(row)];
        const std::size_t r = std::size_t(row);
        if (r < m_merge->out.size()) return m_merge->out[r];
        return (*m_list)[m_merge->next + r - m_merge->out.size()];
    }

    // The list part of saveAll() for its first `stored` records.
    void listAll(const std::vector<T>& entities, std::size_t stored) {
        // uuid -> its last value among them, and the first row it has now.
        QHash<QString, std::size_t> last;
        last.reserve(qsizetype(stored));
        for (std::size_t i = 0; i < stored; ++i) last.insert(entities[i].uuid, i);
        QHash<QString, int> listedAt;
        for (std::size_t row = 0; row < m_list->size(); ++row) {
            const QString& uuid = (*m_list)[row].uuid;
            if (last.contains(uuid) && !listedAt.contains(uuid)) listedAt.insert(uuid, int(row));
        }
        std::vector<T>& list = writable();
        for (auto it = listedAt.cbegin(); it != listedAt.cend(); ++it) {
            list[std::size_t(it.value())] = entities[last.value(it.key())];
            const QModelIndex at = index(it.value());
            emit dataChanged(at, at);
        }
        std::vector<const T *> added;
        QSet<QString> seen;
        for (std::size_t i = 0; i < stored; ++i) {
            const QString& uuid = entities[i].uuid;
            if (listedAt.contains(uuid) || seen.contains(uuid)) continue;
            seen.insert(uuid);
            added.push_back(&entities[last.value(uuid)]);
        }
        if (!added.empty()) {
            const int first = int(list.size());
            beginInsertRows({}, first, first + int(added.size()) - 1);
            for (const T *entity : added) {
                if (!list.empty() && !(list.back().uuid < entity->uuid)) m_sorted = false;
                list.push_back(*entity);
            }
            endInsertRows();
        }
        emit itemsChanged();
        announceLocalChange();
    }

    [[nodiscard]] int firstRowOf(const QString& uuid) const {
        // A list in strict key order holds each uuid once, where a halving
        // search finds it without comparing every uuid before it.
        if (m_sorted) {
            const auto it =
                std::lower_bound(m_list->cbegin(), m_list->cend(), uuid,
                                 [](const T& item, const QString& key) { return item.uuid < key; });
            return it != m_list->cend() && it->uuid == uuid ? int(it - m_list->cbegin()) : -1;
        }
        for (std::size_t i = 0; i < m_list->size(); ++i) {
            if ((*m_list)[i].uuid == uuid) return int(i);
        }
        return -1;
    }

    [[nodiscard]] static bool inKeyOrder(const std::vector<T>& list) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (!(list[i - 1].uuid < list[i].uuid)) return false;
        }
        return true;
    }

    // The record a stored envelope gives the list, or nullopt for none: read
    // straight from its text, else from its decoded tree.
    [[nodiscard]] std::optional<T> readable(const StoredText& r) const {
        const std::string_view text(r.envelope.constData(), std::size_t(r.envelope.size()));
        std::optional<T> item;
        switch (readStored(text, item)) {
            case StoredReading::Record:
                return item;
            case StoredReading::Tombstone:
                return std::nullopt;
            case StoredReading::Undecided:
                break;
        }
        try {
            const StoredRecord record = StoredRecord::decode(text.data(), text.size());
            if (record.deleted) return std::nullopt;
            return T::fromMap(record.payload);
        } catch (const std::exception& e) {
            qDebug().noquote() << "skipping an unreadable" << collection() << "record" << r.uuid
                               << ":" << e.what();
            return std::nullopt;
        }
    }

    // The current list, ready to change: itself when nobody else holds it.
    std::vector<T>& writable() {
        dropSpare();
        if (m_list.use_count() != 1) m_list = std::make_shared<std::vector<T>>(*m_list);
        // A changed list needs a new index.
        UuidIndex::attach(m_list);
        return const_cast<std::vector<T>&>(*m_list);
    }

    // Row `row` of the current list becomes entity, the other rows and their
    // order as they were.
    void replaceAt(std::size_t row, const T& entity) {
        if (m_list.use_count() == 1) {
            const_cast<std::vector<T>&>(*m_list)[row] = entity;
            UuidIndex::attach(m_list);
            if (m_spare) keepSpareBehind(row);
            return;
        }
        // Held: the list before this one becomes the new one when nobody else
        // holds it; else the list is copied as by writable().
        List before = m_list;
        if (m_spare && m_spare.use_count() == 1 && m_spare->size() == before->size()) {
            auto& list = const_cast<std::vector<T>&>(*m_spare);
            for (const std::size_t stale : m_spareBehind) list[stale] = (*before)[stale];
            list[row] = entity;
            m_list = std::move(m_spare);
        } else {
            auto copy = std::make_shared<std::vector<T>>(*before);
            (*copy)[row] = entity;
            m_list = std::move(copy);
        }
        UuidIndex::attach(m_list);
        // The held list differs from the new one in this row alone.
        m_spare = std::move(before);
        m_spareBehind.assign(1, row);
    }

    // The spare list falls one more row behind the current one.
    void keepSpareBehind(std::size_t row) {
        if (std::find(m_spareBehind.cbegin(), m_spareBehind.cend(), row) != m_spareBehind.cend())
            return;
        m_spareBehind.push_back(row);
        // Saves to a list nobody holds need no spare: far behind, it is let go
        // instead of being kept in step.
        if (m_spareBehind.size() > 64) dropSpare();
    }

    void dropSpare() {
        m_spare.reset();
        m_spareBehind.clear();
    }

    // One pass over a list in key order: each key lands where a reload puts it.
    // Rows of a list nobody else holds are moved, not copied; while the merge
    // runs, read the rows through the model, not through items().
    bool mergeSorted(const std::map<QString, const StoredText *>& byKey) {
        auto& old = const_cast<std::vector<T>&>(*m_list);
        const bool own = m_list.use_count() == 1;
        m_merge.emplace();
        m_merge->out.reserve(old.size() + byKey.size());
        const auto keepOld = [this, &old, own] {
            T& item = old[m_merge->next++];
            if (own) {
                m_merge->out.push_back(std::move(item));
            } else {
                m_merge->out.push_back(item);
            }
        };
        // New rows that follow each other go in with one signal: a first
        // sync inserts its whole list at once.
        std::vector<T> run;
        const auto insertRun = [this, &run] {
            if (run.empty()) return;
            const int row = int(m_merge->out.size());
            beginInsertRows({}, row, row + int(run.size()) - 1);
            for (T& item : run) m_merge->out.push_back(std::move(item));
            endInsertRows();
            run.clear();
        };
        bool changed = false;
        // A record naming another key than its own leaves the order unknown.
        bool foreignKey = false;
        for (const auto& [uuid, stored] : byKey) {
            if (m_merge->next < old.size() && old[m_merge->next].uuid <= uuid) insertRun();
            while (m_merge->next < old.size() && old[m_merge->next].uuid < uuid) keepOld();
            const int row = int(m_merge->out.size());
            const bool present = m_merge->next < old.size() && old[m_merge->next].uuid == uuid;
            std::optional<T> item = readable(*stored);
            if (item && item->uuid != uuid) foreignKey = true;
            if (present && item) {
                m_merge->out.push_back(std::move(*item));
                ++m_merge->next;
                emit dataChanged(index(row), index(row));
            } else if (present) {
                beginRemoveRows({}, row, row);
                ++m_merge->next;
                endRemoveRows();
            } else if (item) {
                run.push_back(std::move(*item));
            } else {
                continue;
            }
            changed = true;
        }
        insertRun();
        while (m_merge->next < old.size()) keepOld();
        auto merged = std::make_shared<std::vector<T>>(std::move(m_merge->out));
        m_merge.reset();
        dropSpare();
        m_list = std::move(merged);
        UuidIndex::attach(m_list);
        if (foreignKey) m_sorted = inKeyOrder(*m_list);
        return changed;
    }

    // A list with saved records appended out of key order: rows are replaced
    // and removed where they are, new ones appended as a save would.
    bool applyInPlace(const std::map<QString, const StoredText *>& byKey) {
        QHash<QString, int> rows;
        const auto indexRows = [this, &rows] {
            rows.clear();
            rows.reserve(qsizetype(m_list->size()));
            for (int i = int(m_list->size()) - 1; i >= 0; --i)
                rows.insert((*m_list)[std::size_t(i)].uuid, i);
        };
        indexRows();
        bool changed = false;
        for (const auto& [uuid, stored] : byKey) {
            std::optional<T> item = readable(*stored);
            const int row = rows.value(uuid, -1);
            if (row >= 0 && item) {
                writable()[std::size_t(row)] = std::move(*item);
                emit dataChanged(index(row), index(row));
            } else if (row >= 0) {
                // Every copy goes, as from a reload.
                for (int r = firstRowOf(uuid); r >= 0; r = firstRowOf(uuid)) {
                    beginRemoveRows({}, r, r);
                    std::vector<T>& list = writable();
                    list.erase(list.begin() + r);
                    endRemoveRows();
                }
                indexRows();
            } else if (item) {
                std::vector<T>& list = writable();
                const int at = int(list.size());
                beginInsertRows({}, at, at);
                list.push_back(std::move(*item));
                endInsertRows();
                rows.insert(uuid, at);
            } else {
                continue;
            }
            changed = true;
        }
        return changed;
    }

    // Every live record of the collection that its type reads, in key order,
    // each read straight from its stored text into the record.
    [[nodiscard]] List loadAll() const;

    List m_list;
    // The list before the last save of a held list, with the same rows as
    // m_list but for the rows of m_spareBehind, which it has as they were.
    List m_spare;
    std::vector<std::size_t> m_spareBehind;
    // The list is in key order, as a load leaves it.
    bool m_sorted;
    std::optional<Merge> m_merge;
};

EntityRepo<Client>& clientsRepoProvider();
EntityRepo<Project>& projectsRepoProvider();
EntityRepo<Milestone>& milestonesRepoProvider();
EntityRepo<TaskItem>& tasksRepoProvider();
EntityRepo<TimeEntry>& timeEntriesRepoProvider();
EntityRepo<Invoice>& invoicesRepoProvider();
EntityRepo<PaymentRecord>& paymentRecordsRepoProvider();
EntityRepo<NoteItem>& notesRepoProvider();
EntityRepo<ScopeChange>& scopeChangesRepoProvider();
EntityRepo<Expense>& expensesRepoProvider();
EntityRepo<LedgerEntry>& ledgerEntriesRepoProvider();
EntityRepo<LedgerRule>& ledgerRulesRepoProvider();
EntityRepo<ProjectTemplate>& projectTemplatesRepoProvider();

// The repository of a collection name, or null for a name outside the 13.
RecordRepoModel *repoFor(const QString& collection);
// Reloads the named repositories in the given order; unknown names are skipped.
void reloadRepos(const QStringList& names);
// Hands each named repository what a sync stored for it, in the given order.
void applyToRepos(const StoredCollections& stored);
// The same, from the records as stored.
void applyToRepos(const std::vector<std::pair<QString, std::vector<StoredRecord>>>& stored);
void reloadAllRepos();

// The repositories for views: Repositories.tasks is the tasks' list model.
class Repositories : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RecordRepoModel *clients READ clients CONSTANT)
    Q_PROPERTY(RecordRepoModel *projects READ projects CONSTANT)
    Q_PROPERTY(RecordRepoModel *milestones READ milestones CONSTANT)
    Q_PROPERTY(RecordRepoModel *tasks READ tasks CONSTANT)
    Q_PROPERTY(RecordRepoModel *timeEntries READ timeEntries CONSTANT)
    Q_PROPERTY(RecordRepoModel *invoices READ invoices CONSTANT)
    Q_PROPERTY(RecordRepoModel *paymentRecords READ paymentRecords CONSTANT)
    Q_PROPERTY(RecordRepoModel *notes READ notes CONSTANT)
    Q_PROPERTY(RecordRepoModel *scopeChanges READ scopeChanges CONSTANT)
    Q_PROPERTY(RecordRepoModel *expenses READ expenses CONSTANT)
    Q_PROPERTY(RecordRepoModel *ledgerEntries READ ledgerEntries CONSTANT)
    Q_PROPERTY(RecordRepoModel *ledgerRules READ ledgerRules CONSTANT)
    Q_PROPERTY(RecordRepoModel *projectTemplates READ projectTemplates CONSTANT)

  public:
    using QObject::QObject;
    static Repositories *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] RecordRepoModel *clients() const;
    [[nodiscard]] RecordRepoModel *projects() const;
    [[nodiscard]] RecordRepoModel *milestones() const;
    [[nodiscard]] RecordRepoModel *tasks() const;
    [[nodiscard]] RecordRepoModel *timeEntries() const;
    [[nodiscard]] RecordRepoModel *invoices() const;
    [[nodiscard]] RecordRepoModel *paymentRecords() const;
    [[nodiscard]] RecordRepoModel *notes() const;
    [[nodiscard]] RecordRepoModel *scopeChanges() const;
    [[nodiscard]] RecordRepoModel *expenses() const;
    [[nodiscard]] RecordRepoModel *ledgerEntries() const;
    [[nodiscard]] RecordRepoModel *ledgerRules() const;
    [[nodiscard]] RecordRepoModel *projectTemplates() const;
};

// A JSON value as the QVariant QML reads (objects as maps, arrays as lists).
[[nodiscard]] QVariant jsonToVariant(const Json& value);

// The repositories of the 13 collections are compiled once, in repos.cpp.
extern template class EntityRepo<Client>;
extern template class EntityRepo<Project>;
extern template class EntityRepo<Milestone>;
extern template class EntityRepo<TaskItem>;
extern template class EntityRepo<TimeEntry>;
extern template class EntityRepo<Invoice>;
extern template class EntityRepo<PaymentRecord>;
extern template class EntityRepo<NoteItem>;
extern template class EntityRepo<ScopeChange>;
extern template class EntityRepo<Expense>;
extern template class EntityRepo<LedgerEntry>;
extern template class EntityRepo<LedgerRule>;
extern template class EntityRepo<ProjectTemplate>;
