#include "core/models/shared_texts.h"

#include <QAnyStringView>
#include <QUtf8StringView>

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
    const QByteArray probe = QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()));
    if (const auto it = m_named.constFind(probe); it != m_named.cend()) return *it;
    QString text = fromUtf8(utf8);
    m_named.insert(QByteArray(utf8.data(), qsizetype(utf8.size())), text);
    return text;
}
