/*
 * Keeps one QString per distinct text for as long as a scope object lives. Constructing one makes
 * it current for its thread and destroying it restores the one before, so nested objects must end
 * in reverse order, on the thread that made them. A lookup hashes the raw UTF-8, probes the table
 * and compares bytes, building a string only on a miss.
 */
#include "core/models/shared_texts.h"

#include "core/utils/text_hash.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <cstring>

namespace {
thread_local SharedTexts *t_current = nullptr;

QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
}  // namespace

SharedTexts::SharedTexts() : m_outer(t_current) {
    t_current = this;
}

SharedTexts::~SharedTexts() {
    t_current = m_outer;
}

SharedTexts *SharedTexts::current() {
    return t_current;
}

QString SharedTexts::own(std::string_view utf8) const {
    if (!m_key.isNull() &&
        QAnyStringView::equal(m_key, QUtf8StringView(utf8.data(), qsizetype(utf8.size()))))
        return m_key;
    return fromUtf8(utf8);
}

QString SharedTexts::named(std::string_view utf8) {
    // Looked up over the record's own bytes; only a new value is copied.
    const std::uint64_t hash = TextHash::of(utf8.data(), utf8.size());
    if (m_table.empty()) grow();
    std::size_t mask = m_table.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    // The probe ends because at least half the slots stay free.
    for (; m_table[i] != 0; i = (i + 1) & mask) {
        const Named& seen = m_texts[m_table[i] - 1];
        if (seen.hash == hash && seen.size == utf8.size() &&
            std::memcmp(m_bytes.data() + seen.offset, utf8.data(), utf8.size()) == 0)
            return seen.text;
    }
    QString text = fromUtf8(utf8);
    // The offset is the byte count before the append, so this entry must be pushed first.
    m_texts.push_back({hash, m_bytes.size(), utf8.size(), text});
    m_bytes.append(utf8);
    if (m_texts.size() * 2 > m_table.size()) {
        // The 129th text makes 258 > 256; rebuilding to 512 slots also places the new entry.
        grow();
    } else {
        m_table[i] = std::uint32_t(m_texts.size());
    }
    return text;
}

void SharedTexts::grow() {
    m_table.assign(std::max<std::size_t>(256, m_table.size() * 2), 0);
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t n = 0; n < m_texts.size(); ++n) {
        std::size_t i = std::size_t(m_texts[n].hash) & mask;
        while (m_table[i] != 0) i = (i + 1) & mask;
        m_table[i] = std::uint32_t(n + 1);
    }
}
