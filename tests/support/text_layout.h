#pragma once

#include <QGlyphRun>
#include <QRegularExpression>
#include <QString>
#include <QTextLayout>

// Where one character of a one-line text is drawn, laid out in a paragraph of
// the given direction: the left edge of its glyph, or -1 when it has none.
inline qreal glyphLeft(const QString& text, int index, Qt::LayoutDirection direction) {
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

// Whether a signed amount inside text reads with its sign left of its
// digits, as a number does, when the text is laid out right to left.
inline bool signStandsLeftOfDigits(const QString& text) {
    const qsizetype sign = text.indexOf(QRegularExpression(QStringLiteral("[+\\x{2212}]")));
    if (sign < 0 || sign + 1 >= text.size()) return false;
    qsizetype digit = sign + 1;
    while (digit < text.size() && !text.at(digit).isDigit()) ++digit;
    if (digit >= text.size()) return false;
    const qreal signX = glyphLeft(text, int(sign), Qt::RightToLeft);
    const qreal digitX = glyphLeft(text, int(digit), Qt::RightToLeft);
    return signX >= 0 && digitX >= 0 && signX < digitX;
}
