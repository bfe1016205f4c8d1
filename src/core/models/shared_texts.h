#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// While one is alive, the records read from stored text on this thread share
// the texts that repeat among them instead of each holding its own copy: a
// record's uuid shares the store's key for it, and the uuids a record names
// (its project, client, task...) share one copy per distinct value. A list of
// 50,000 records names a few hundred projects; their uuids cost once.
//
// Only what is read while it lives is shared, and QString's copy on write
// keeps every record's texts its own to change.
class SharedTexts {
  public:
    SharedTexts();
    ~SharedTexts();
    SharedTexts(const SharedTexts&) = delete;
    SharedTexts& operator=(const SharedTexts&) = delete;

    // The one alive on this thread, or null.
    [[nodiscard]] static SharedTexts *current();

    // The store key of the record read next.
    void setKey(const QString& key) { m_key = key; }
    // A record's own uuid: the key when it spells the same, else a new text.
    [[nodiscard]] QString own(std::string_view utf8) const;
    // A uuid a record names: the copy read before when there is one.
    [[nodiscard]] QString named(std::string_view utf8);

  private:
    // A text read before: its UTF-8 bytes (at offset in m_bytes) and the
    // string made from them.
    struct Named {
        std::uint64_t hash;
        std::size_t offset;
        std::size_t size;
        QString text;
    };

    void grow();

    SharedTexts *m_outer;
    QString m_key;
    // An open-addressed table of indexes into m_texts (+1; 0 is free), a
    // power of two in size and never more than half full: most lookups find
    // a uuid read before, by one hash of its bytes and one comparison.
    std::vector<std::uint32_t> m_table;
    std::vector<Named> m_texts;
    std::string m_bytes;
};
