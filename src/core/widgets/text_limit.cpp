/*
 * Shortens over-long text and writes it back to a QML field through its properties; a field within
 * the limit is not written to.
 */
#include "core/widgets/text_limit.h"

#include <QVariant>

QString TextLimit::limited(const QString& text, int maxLength) {
    if (maxLength <= 0 || text.size() <= maxLength) return text;
    qsizetype cut = maxLength;
    // With a limit of 3, two letters and an emoji (4 units) would be cut between the emoji's
    // halves, so 2 units are kept.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut);
}

void TextLimit::apply(QObject *field, int maxLength) {
    if (!field || maxLength <= 0) return;
    const QString text = field->property("text").toString();
    const QString cut = limited(text, maxLength);
    if (cut == text) return;
    const int caret = field->property("cursorPosition").toInt();
    field->setProperty("text", cut);
    field->setProperty("cursorPosition", std::min(caret, static_cast<int>(cut.size())));
}

#include "moc_text_limit.cpp"
