#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence whose lead byte (>= 0x80) is at
// p (no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
[[nodiscard]] int utf8SequenceLength(const unsigned char *p, const unsigned char *end);

// One JSON value inside a record's text, read where it stands.
struct RecordValue {
    enum class Kind : std::uint8_t {
        Null,
        Boolean,
        Integer,  // fits a signed 64-bit integer
        Number,   // any other number: a fraction, an exponent, out of range
        Text,
        Array,
        Object
    };

    Kind kind = Kind::Null;
    bool flag = false;     // a Boolean's value
    bool escaped = false;  // a Text holding escapes
    qint64 integer = 0;
    // A Text's bytes between its quotes; an Array's or Object's whole text.
    std::string_view text;

    // A Text as the parsed tree gives it: escapes resolved, UTF-8 decoded.
    [[nodiscard]] QString toQString() const;
    // The same as UTF-8 bytes.
    [[nodiscard]] std::string toUtf8() const;
};

// The members of one JSON object, found by name in its text without building
// a tree: a record is read straight into its fields. Reading checks the
// whole text as strictly as the JSON parser does; whatever this view leaves
// to that parser (an escaped member name, very many members, deep nesting, a
// byte-order mark) fails the read, as does text that is not JSON at all, so
// the caller then takes the parser's word.
class RecordView {
  public:
    // A reader asked for something only the parsed tree answers exactly (a
    // number outside 64-bit integers, the JSON text of a non-text date).
    class Unsupported : public std::runtime_error {
      public:
        Unsupported() : std::runtime_error("left to the JSON parser") {}
    };

    static constexpr int kMaxMembers = 32;
    // No record nests anywhere near this deep; see nestsDeeperThan().
    static constexpr int kMaxParsedNesting = 1'000;

    // Whether JSON text opens more than `limit` arrays or objects inside
    // each other, strings passed over; looked at without recursion. Text
    // nested that deep is kept from the JSON parser: its trees are copied
    // and written one call per level, and a reply nested hundreds of
    // thousands of levels deep would end the app.
    [[nodiscard]] static bool nestsDeeperThan(std::string_view text, int limit);

    // Reads text that is one JSON object, whitespace around it allowed.
    [[nodiscard]] bool read(std::string_view text);
    // As read(text), reading in the same pass the last member named `nested`
    // that is an object into inner, as inner.read(its text) would. False when
    // the text does not read, or inner.read would refuse that member.
    [[nodiscard]] bool read(std::string_view text, std::string_view nested, RecordView& inner);

    // The value of the last member with that name, as in a parsed tree; null
    // when there is none.
    [[nodiscard]] const RecordValue *find(std::string_view name) const;
    // The same for a name ending in a NUL, as the readers spell their fields:
    // compared where it stands, without measuring it first.
    [[nodiscard]] const RecordValue *find(const char *name) const;

    // Calls f(name, value) for every member in the order of the text,
    // repeated names included.
    template <class F>
    void forEachMember(F&& f) const {
        for (int i = 0; i < m_count; ++i)
            f(m_members.at[std::size_t(i)].name, m_members.at[std::size_t(i)].value);
    }
    // Whether two members share a name.
    [[nodiscard]] bool repeatsAName() const;

    // Calls f(element) for every element of an Array read by some view.
    template <class F>
    static void forEachElement(const RecordValue& array, F&& f) {
        std::string_view rest = array.text.substr(1);
        RecordValue element;
        while (nextElement(rest, element)) f(element);
    }

  private:
    struct Member {
        std::string_view name;
        RecordValue value;
    };

    // Takes the next element off the rest of an array's text, once checked.
    static bool nextElement(std::string_view& rest, RecordValue& element);
    // Keeps a member read off the text; false for what only the parser may
    // decide (an escaped name, more members than kept).
    bool keep(std::string_view name, bool escaped, const RecordValue& value);

    // Only the first m_count are ever read: a view is made for every record
    // read, and clearing all the room each time would cost more than the
    // reading of a small record.
    union Members {
        Members() {}
        Member at[kMaxMembers];
    };

    // The first two bytes of each kept name (the second 0 for a name of one
    // byte, both for an empty one), side by side: a field is looked for
    // among them before any name is compared whole.
    union Heads {
        Heads() {}
        std::uint16_t at[kMaxMembers];
    };
    [[nodiscard]] static std::uint16_t headOf(std::string_view name) {
        if (name.empty()) return 0;
        const auto first = static_cast<unsigned char>(name[0]);
        const auto second = name.size() > 1 ? static_cast<unsigned char>(name[1]) : 0u;
        return std::uint16_t(first | second << 8);
    }
    // Keeps a member; the room for it is there.
    void add(std::string_view name, const RecordValue& value) {
        m_heads.at[std::size_t(m_count)] = headOf(name);
        m_members.at[std::size_t(m_count++)] = {name, value};
    }

    Members m_members;
    Heads m_heads;
    int m_count = 0;
};

// What the text of a stored envelope gives its repository.
enum class StoredReading {
    Record,     // a live record, read
    Tombstone,  // a deleted record
    Undecided   // anything else: decoding the envelope the usual way tells
};

// Reads the text of a stored envelope (uuid, payload, updated_ms, deleted,
// dirty, blocked) straight into out when it is a live record whose payload T
// reads cleanly. Whatever is not plainly so, text that is not JSON or an
// envelope, a record its type refuses, is Undecided and leaves out empty.
template <typename T>
[[nodiscard]] StoredReading readStored(std::string_view envelope, std::optional<T>& out);
