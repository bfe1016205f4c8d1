#include "core/models/uuid_index.h"

#include "core/models/list_revision.h"

#include <unordered_map>

namespace {

struct IndexEntry {
    std::weak_ptr<const void> list;
    std::optional<QHash<QString, qsizetype>> index;
    quint64 revision = 0;
};

quint64 nextRevision() {
    static quint64 last = 0;
    return ++last;
}

std::unordered_map<const void *, IndexEntry>& indexes() {
    static std::unordered_map<const void *, IndexEntry> map;
    return map;
}

}  // namespace

void UuidIndex::attach(const std::shared_ptr<const void>& list) {
    auto& map = indexes();
    // Entries die with their lists; sweep the dead ones now and then.
    if (map.size() > 64) {
        for (auto it = map.begin(); it != map.end();) {
            it = it->second.list.expired() ? map.erase(it) : std::next(it);
        }
    }
    // Every list a repository is about to change in place comes through here.
    map[list.get()] = IndexEntry{list, std::nullopt, nextRevision()};
}

quint64 ListRevision::of(const void *list) {
    const auto& map = indexes();
    const auto it = map.find(list);
    if (it == map.end() || it->second.list.expired()) return 0;
    return it->second.revision;
}

const QHash<QString, qsizetype> *UuidIndex::find(
    const void *list, const std::function<QHash<QString, qsizetype>()>& build) {
    auto& map = indexes();
    const auto it = map.find(list);
    // An expired entry may name a new list that now lives at the same address.
    if (it == map.end() || it->second.list.expired()) return nullptr;
    if (!it->second.index) it->second.index = build();
    return &*it->second.index;
}
