#pragma once

#include "core/utils/text_hash.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

// A box's index of text keys: each key is found by its hash, and the keys
// are listed in ascending order of their UTF-16 code units. The values lie
// side by side in one array, not one allocation per key.
//
// The order costs nothing while keys come in ascending order, as a compacted
// data file and a first start's pages bring them. A key that comes out of
// order waits in a list of its own until the order is next asked for; then
// those keys are sorted and merged in, once for all of them. A first sync
// that stores 50,000 records in the server's order so costs one sort, not a
// search and a shift of the array for each record.
//
// A key that comes after every key there is cannot be there already: it is
// added without a lookup, and the hash table learns of it when a key is next
// looked up. Opening a box of keys in order so fills no table at all until
// something asks for one key.
//
// Visiting (forEach) must not add or remove keys; values may change.
template <class Value>
class KeyIndex {
  public:
    [[nodiscard]] std::size_t size() const { return m_slots.size(); }
    [[nodiscard]] bool empty() const { return m_slots.empty(); }

    // Room for n keys without growing.
    void reserve(std::size_t n) {
        m_slots.reserve(n);
        m_order.reserve(n);
        m_reserved = std::max(m_reserved, n);
    }

    void clear() {
        m_slots.clear();
        m_table.clear();
        m_placed = 0;
        m_order.clear();
        m_unsorted.clear();
    }

    [[nodiscard]] Value *find(const QString& key) {
        placeAll();
        const std::uint32_t at = slotOf(key, hashOf(key));
        return at == kNone ? nullptr : &m_slots[at].value;
    }
    [[nodiscard]] const Value *find(const QString& key) const {
        return const_cast<KeyIndex *>(this)->find(key);
    }

    // The value under key, a new default one when the key is not there;
    // second tells whether it was added.
    std::pair<Value *, bool> tryEmplace(QString key) {
        const std::uint32_t hash = hashOf(key);
        const auto at = std::uint32_t(m_slots.size());
        // Every key is in the order and this one comes after the last.
        const bool inOrder =
            m_unsorted.empty() && (m_order.empty() || less(m_slots[m_order.back()].key, key));
        if (inOrder) {
            m_slots.push_back({std::move(key), Value{}, hash});
            m_order.push_back(at);
            return {&m_slots[at].value, true};
        }
        placeAll();
        if (const std::uint32_t found = slotOf(key, hash); found != kNone)
            return {&m_slots[found].value, false};
        m_slots.push_back({std::move(key), Value{}, hash});
        placeAll();
        m_unsorted.push_back(at);
        return {&m_slots[at].value, true};
    }

    // False when the key was not there.
    bool erase(const QString& key) {
        placeAll();
        const std::uint32_t at = slotOf(key, hashOf(key));
        if (at == kNone) return false;
        unplace(at);
        if (const auto pos = orderPosition(at); pos != m_order.end() && *pos == at) {
            m_order.erase(pos);
        } else {
            m_unsorted.erase(std::find(m_unsorted.begin(), m_unsorted.end(), at));
        }
        // The last slot moves into the hole: its table entry and its place
        // in the order follow it.
        const auto last = std::uint32_t(m_slots.size() - 1);
        if (at != last) {
            *tableEntryOf(last) = at + 1;
            if (const auto pos = orderPosition(last); pos != m_order.end() && *pos == last) {
                *pos = at;
            } else {
                *std::find(m_unsorted.begin(), m_unsorted.end(), last) = at;
            }
            m_slots[at] = std::move(m_slots[last]);
        }
        m_slots.pop_back();
        m_placed = m_slots.size();
        return true;
    }

    // f(key, value) for every key in ascending order.
    template <class F>
    void forEach(F&& f) const {
        ensureOrdered();
        for (const std::uint32_t at : m_order) f(m_slots[at].key, m_slots[at].value);
    }
    template <class F>
    void forEach(F&& f) {
        ensureOrdered();
        for (const std::uint32_t at : m_order) f(m_slots[at].key, m_slots[at].value);
    }
    // f(key, value) for every key, in no particular order.
    template <class F>
    void forEachUnordered(F&& f) {
        for (Slot& slot : m_slots) f(slot.key, slot.value);
    }

  private:
    struct Slot {
        QString key;
        Value value;
        std::uint32_t hash;
    };
    static constexpr std::uint32_t kNone = 0xffffffffu;

    [[nodiscard]] static std::uint32_t hashOf(const QString& key) {
        return std::uint32_t(
            TextHash::of(key.constData(), std::size_t(key.size()) * sizeof(QChar)));
    }
    // A power of two at least twice n: probes stay short.
    [[nodiscard]] static std::size_t tableSizeFor(std::size_t n) {
        std::size_t size = 16;
        while (size < n * 2) size *= 2;
        return size;
    }
    [[nodiscard]] std::size_t mask() const { return m_table.size() - 1; }

    // QString's own order (UTF-16 code units), passing over equal runs
    // four units at a time: the keys of one box are uuids, and a box's
    // uuids may share most of their digits.
    [[nodiscard]] static bool less(const QString& a, const QString& b) {
        const QChar *x = a.constData();
        const QChar *y = b.constData();
        const qsizetype n = std::min(a.size(), b.size());
        qsizetype i = 0;
        while (i + 4 <= n && std::memcmp(x + i, y + i, 8) == 0) i += 4;
        while (i < n && x[i] == y[i]) ++i;
        return i < n ? x[i] < y[i] : a.size() < b.size();
    }

    [[nodiscard]] std::uint32_t slotOf(const QString& key, std::uint32_t h) const {
        if (m_table.empty()) return kNone;
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const std::uint32_t entry = m_table[i];
            if (entry == 0) return kNone;
            const Slot& slot = m_slots[entry - 1];
            if (slot.hash == h && slot.key == key) return entry - 1;
        }
    }
    void place(std::uint32_t at) {
        std::size_t i = m_slots[at].hash & mask();
        while (m_table[i] != 0) i = (i + 1) & mask();
        m_table[i] = at + 1;
    }
    [[nodiscard]] std::uint32_t *tableEntryOf(std::uint32_t at) {
        for (std::size_t i = m_slots[at].hash & mask();; i = (i + 1) & mask()) {
            if (m_table[i] == at + 1) return &m_table[i];
        }
    }
    // Takes a slot's entry out of the table, moving later entries of its
    // run back so that every probe still finds its key.
    void unplace(std::uint32_t at) {
        std::size_t hole = std::size_t(tableEntryOf(at) - m_table.data());
        m_table[hole] = 0;
        for (std::size_t i = (hole + 1) & mask(); m_table[i] != 0; i = (i + 1) & mask()) {
            const std::size_t home = m_slots[m_table[i] - 1].hash & mask();
            // The entry may move back to the hole when its home is not
            // between the hole (exclusive) and where it sits, cyclically.
            const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (stays) continue;
            m_table[hole] = m_table[i];
            m_table[i] = 0;
            hole = i;
        }
    }
    // Brings the table up to every slot: slots past m_placed were added in
    // order without it.
    void placeAll() {
        if (m_placed == m_slots.size() && !m_table.empty()) return;
        if (tableSizeFor(m_slots.size()) > m_table.size() || m_table.empty()) {
            m_table.assign(tableSizeFor(std::max({m_slots.size() * 2, m_reserved, std::size_t(8)})),
                           0);
            m_placed = 0;
        }
        for (; m_placed < m_slots.size(); ++m_placed) place(std::uint32_t(m_placed));
    }

    void ensureOrdered() const {
        if (m_unsorted.empty()) return;
        const auto byKey = [this](std::uint32_t a, std::uint32_t b) {
            return less(m_slots[a].key, m_slots[b].key);
        };
        std::sort(m_unsorted.begin(), m_unsorted.end(), byKey);
        std::vector<std::uint32_t> merged;
        merged.reserve(m_order.size() + m_unsorted.size());
        std::merge(m_order.begin(), m_order.end(), m_unsorted.begin(), m_unsorted.end(),
                   std::back_inserter(merged), byKey);
        m_order.swap(merged);
        m_unsorted.clear();
        m_unsorted.shrink_to_fit();
    }
    // Where slot `at` stands in the order, or would stand when it is not
    // sorted in yet.
    [[nodiscard]] std::vector<std::uint32_t>::iterator orderPosition(std::uint32_t at) {
        const QString& key = m_slots[at].key;
        return std::lower_bound(
            m_order.begin(), m_order.end(), at,
            [this, &key](std::uint32_t a, std::uint32_t) { return less(m_slots[a].key, key); });
    }

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_table;  // a slot's index + 1; 0 is free
    std::size_t m_placed = 0;            // the slots the table holds: the first ones
    std::size_t m_reserved = 0;
    mutable std::vector<std::uint32_t> m_order;
    mutable std::vector<std::uint32_t> m_unsorted;
};
