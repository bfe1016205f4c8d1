#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
