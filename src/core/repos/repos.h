#pragma once

#include "core/db/local_store.h"
#include "core/models/models.h"
#include "core/repos/project_templates.h"
#include "core/utils/logging.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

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

  signals:
    // Every change of the list: it is a new list each time.
    void itemsChanged();

  protected:
    [[nodiscard]] virtual Json mapAt(int row) const = 0;
    [[nodiscard]] virtual QString uuidAt(int row) const = 0;

  private:
    QString m_collection;
};

// Tells the sync engine that a record changed here; never fails.
void notifySyncOfLocalChange();

namespace UuidIndex {
// Lists that repositories hand out are never changed once made, so an
// index built for one stays right for as long as that list lives.
void attach(const std::shared_ptr<const void>& list);
// The index for a live attached list (built now when missing), else null.
// uuid -> the row of its first record.
const QHash<QString, qsizetype> *find(const void *list,
                                      const std::function<QHash<QString, qsizetype>()>& build);
}  // namespace UuidIndex

// Lists of at least this many records are looked up through an index.
inline constexpr qsizetype kUuidIndexMin = 24;

// The first record in items with that uuid.
template <class T>
[[nodiscard]] std::optional<T> findByUuid(const std::vector<T>& items,
                                          const std::optional<QString>& uuid) {
    if (!uuid) return std::nullopt;
    if (qsizetype(items.size()) >= kUuidIndexMin) {
        const auto *index = UuidIndex::find(&items, [&items] {
            QHash<QString, qsizetype> map;
            map.reserve(qsizetype(items.size()));
            for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
                // The first of duplicated uuids wins, as the scan's would.
                if (!map.contains(items[std::size_t(i)].uuid))
                    map.insert(items[std::size_t(i)].uuid, i);
            }
            return map;
        });
        if (index) {
            const auto it = index->constFind(*uuid);
            if (it == index->cend()) return std::nullopt;
            return items[std::size_t(*it)];
        }
    }
    for (const T& item : items) {
        if (item.uuid == *uuid) return item;
    }
    return std::nullopt;
}

// A new random version-4 uuid, 36 lower-case characters.
[[nodiscard]] QString newUuid();

// The repository of one collection: its state is the list of live records in
// key order after a load; a newly saved record is appended until the next
// reload. A stored record that its type cannot read is left out of the list
// with a debug line.
template <class T>
class EntityRepo final : public RecordRepoModel {
  public:
    using List = std::shared_ptr<const std::vector<T>>;

    explicit EntityRepo(QObject *parent = nullptr)
        : RecordRepoModel(QString::fromLatin1(T::kCollection), parent), m_list(loadAll()) {}

    [[nodiscard]] const std::vector<T>& items() const { return *m_list; }
    // The current list itself; it never changes once handed out.
    [[nodiscard]] List list() const { return m_list; }
    [[nodiscard]] int count() const override { return int(m_list->size()); }
    [[nodiscard]] std::optional<T> byUuid(const std::optional<QString>& uuid) const {
        return findByUuid(*m_list, uuid);
    }

    void reload() override {
        beginResetModel();
        m_list = loadAll();
        endResetModel();
        emit itemsChanged();
    }

    // Stores the record (new stamp, dirty) and puts it in the list. A failed
    // write throws and changes nothing.
    void save(const T& entity) {
        LocalStore::put(collection(), entity.uuid, entity.toMap());
        const int row = firstRowOf(entity.uuid);
        auto next = std::make_shared<std::vector<T>>(*m_list);
        if (row >= 0) {
            (*next)[std::size_t(row)] = entity;
            setList(std::move(next));
            const QModelIndex at = index(row);
            emit dataChanged(at, at);
        } else {
            next->push_back(entity);
            beginInsertRows({}, int(m_list->size()), int(m_list->size()));
            setList(std::move(next));
            endInsertRows();
        }
        emit itemsChanged();
        notifySyncOfLocalChange();
    }

    // Takes the record out of the list, then tombstones it. A failed write
    // throws; the record stays out of the list until the next reload.
    void remove(const QString& uuid) {
        bool changed = false;
        for (int row = firstRowOf(uuid); row >= 0; row = firstRowOf(uuid)) {
            auto next = std::make_shared<std::vector<T>>(*m_list);
            next->erase(next->begin() + row);
            beginRemoveRows({}, row, row);
            setList(std::move(next));
            endRemoveRows();
            changed = true;
        }
        if (changed) emit itemsChanged();
        LocalStore::softDelete(collection(), uuid);
        notifySyncOfLocalChange();
    }

  protected:
    [[nodiscard]] Json mapAt(int row) const override { return (*m_list)[std::size_t(row)].toMap(); }
    [[nodiscard]] QString uuidAt(int row) const override {
        return (*m_list)[std::size_t(row)].uuid;
    }

  private:
    [[nodiscard]] int firstRowOf(const QString& uuid) const {
        for (std::size_t i = 0; i < m_list->size(); ++i) {
            if ((*m_list)[i].uuid == uuid) return int(i);
        }
        return -1;
    }

    void setList(std::shared_ptr<std::vector<T>> next) {
        m_list = std::move(next);
        UuidIndex::attach(m_list);
    }

    [[nodiscard]] List loadAll() const {
        auto out = std::make_shared<std::vector<T>>();
        const auto stored = LocalStore::records(collection());
        out->reserve(stored.size());
        for (const auto& record : stored) {
            try {
                out->push_back(T::fromMap(record.payload));
            } catch (const std::exception& e) {
                // One unreadable record must not take its whole collection away.
                qCDebug(lcRepos).noquote() << "skipping an unreadable" << collection() << "record"
                                           << record.uuid << ":" << e.what();
            }
        }
        UuidIndex::attach(out);
        return out;
    }

    List m_list;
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
