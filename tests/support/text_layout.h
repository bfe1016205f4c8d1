#pragma once

#include <QGlyphRun>
#include <QRegularExpression>
#include <QString>
#include <QTextLayout>

// Where one character of a one-line text is drawn: the left edge of its
// glyph, or -1 when it has none. Auto lays the text out in the direction its
// own characters give it, as a Text item in the window does.
inline qreal glyphLeft(const QString& text, int index,
                       Qt::LayoutDirection direction = Qt::LayoutDirectionAuto) {
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    if (runs.isEmpty()) return -1;
    return runs.first().boundingRect().left();
}

// Whether a signed amount inside a Persian text reads as the window should
// show it, laid out in the text's own direction: its sign left of its digits,
// as a number is written, and the amount read before the words after it
// (right of them).
inline bool signedAmountReadsRightToLeft(const QString& text) {
    const qsizetype sign = text.indexOf(QRegularExpression(QStringLiteral("[+\\x{2212}-]")));
    if (sign < 0 || sign + 1 >= text.size()) return false;
    qsizetype digit = sign + 1;
    while (digit < text.size() && !text.at(digit).isDigit()) ++digit;
    if (digit >= text.size()) return false;
    const qreal signX = glyphLeft(text, int(sign));
    const qreal digitX = glyphLeft(text, int(digit));
    if (signX < 0 || digitX < 0 || signX >= digitX) return false;
    const qsizetype word = text.indexOf(
        QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06EF}\\x{06FA}-\\x{06FF}]")), digit);
    return word < 0 || glyphLeft(text, int(word)) < signX;
}
