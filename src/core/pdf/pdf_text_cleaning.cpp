// PdfKit's text rules: what the embedded font can print, and file-name parts.
#include "core/pdf/pdf_kit.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <array>
#include <bitset>

namespace {

// Characters the font has no single glyph for but whose compatibility
// decomposition it can print (ligatures, fractions, squared and circled
// forms, Arabic presentation ligatures...).
constexpr std::array<std::pair<char16_t, char16_t>, 87> kFragileRanges{{
    {0x00A8, 0x00A8}, {0x00AF, 0x00AF}, {0x00B4, 0x00B4}, {0x00B8, 0x00B8}, {0x00BC, 0x00BE},
    {0x0132, 0x0133}, {0x013F, 0x0140}, {0x0149, 0x0149}, {0x01C4, 0x01CC}, {0x01F1, 0x01F3},
    {0x02D8, 0x02DD}, {0x0344, 0x0344}, {0x037A, 0x037A}, {0x0384, 0x0385}, {0x0587, 0x0587},
    {0x0675, 0x0678}, {0x0E33, 0x0E33}, {0x0EB3, 0x0EB3}, {0x0EDC, 0x0EDD}, {0x0F73, 0x0F73},
    {0x0F75, 0x0F75}, {0x0F77, 0x0F77}, {0x0F79, 0x0F79}, {0x0F81, 0x0F81}, {0x1E9A, 0x1E9A},
    {0x1FBD, 0x1FBD}, {0x1FBF, 0x1FC1}, {0x1FCD, 0x1FCF}, {0x1FDD, 0x1FDF}, {0x1FED, 0x1FEE},
    {0x1FFD, 0x1FFE}, {0x2017, 0x2017}, {0x2025, 0x2026}, {0x2033, 0x2034}, {0x2036, 0x2037},
    {0x203C, 0x203C}, {0x203E, 0x203E}, {0x2047, 0x2049}, {0x2057, 0x2057}, {0x20A8, 0x20A8},
    {0x2100, 0x2101}, {0x2103, 0x2103}, {0x2105, 0x2106}, {0x2109, 0x2109}, {0x2116, 0x2116},
    {0x2120, 0x2122}, {0x213B, 0x213B}, {0x2150, 0x215F}, {0x2161, 0x2163}, {0x2165, 0x2168},
    {0x216A, 0x216B}, {0x2171, 0x2173}, {0x2175, 0x2178}, {0x217A, 0x217B}, {0x2189, 0x2189},
    {0x222C, 0x222D}, {0x222F, 0x2230}, {0x2469, 0x24B5}, {0x2A0C, 0x2A0C}, {0x2A74, 0x2A76},
    {0x309B, 0x309C}, {0x309F, 0x309F}, {0x30FF, 0x30FF}, {0x3200, 0x321E}, {0x3220, 0x3243},
    {0x3250, 0x325F}, {0x326E, 0x327E}, {0x32B1, 0x32CF}, {0x3300, 0x33FF}, {0xFB00, 0xFB06},
    {0xFB13, 0xFB17}, {0xFB4F, 0xFB4F}, {0xFBDD, 0xFBDD}, {0xFBEA, 0xFBFB}, {0xFC00, 0xFC5A},
    {0xFC5E, 0xFC8F}, {0xFC91, 0xFCD8}, {0xFCDA, 0xFD3D}, {0xFD50, 0xFD8F}, {0xFD92, 0xFDC7},
    {0xFDF0, 0xFDFC}, {0xFE19, 0xFE19}, {0xFE30, 0xFE30}, {0xFE49, 0xFE4C}, {0xFE70, 0xFE71},
    {0xFEF5, 0xFEFC}, {0xFFE3, 0xFFE3},
}};

// The lookup in two parts: a bitset with one bit for each UTF-16 unit answers the common question
// cheaply, and the hash is read only when the bit is set.
struct Fragile {
    std::bitset<0x10000> keys;
    QHash<char16_t, QString> expansions;

    Fragile() {
        for (const auto& [first, last] : kFragileRanges) {
            // The counter is wider than the bounds, so it could step past a range ending at 0xFFFF
            // without wrapping round to 0.
            for (char32_t u = first; u <= last; ++u) {
                const auto unit = static_cast<char16_t>(u);
                keys.set(unit);
                // The compatibility decomposition, for example U+FB01 to the letters f and i, or
                // U+2026 to three full stops. Some results hold a combining mark, as U+00B4 gives
                // a space and U+0301; safe() drops the mark later and the space remains.
                expansions.insert(unit,
                                  QString(QChar(unit)).normalized(QString::NormalizationForm_KD));
            }
        }
    }
};

const Fragile& fragile() {
    // Built on first use and then shared, since filling it normalises each character of the
    // ranges.
    static const Fragile table;
    return table;
}

QString expandFragile(const QString& text) {
    const Fragile& f = fragile();
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (f.keys.test(text[i].unicode())) {
            first = i;
            break;
        }
    }
    // Most of the work is avoided for a text without such characters: it is returned as it came.
    // Otherwise the part before the first hit is copied whole.
    if (first < 0) return text;
    QString out = text.left(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (f.keys.test(u))
            out += f.expansions.value(u);
        else
            out += text[i];
    }
    return out;
}

// Decomposed Arabic letters the font shapes badly, in the order they are composed.
constexpr std::array<std::pair<std::array<char16_t, 2>, char16_t>, 6> kCompositions{{
    {{0x0627, 0x0653}, 0x0622},
    {{0x0627, 0x0654}, 0x0623},
    {{0x0648, 0x0654}, 0x0624},
    {{0x0627, 0x0655}, 0x0625},
    {{0x064A, 0x0654}, 0x0626},
    {{0x06CC, 0x0654}, 0x0626},
}};

bool isDropped(char16_t u) {
    // Combining diacritics, Arabic vowel signs and Quranic marks.
    if ((u >= 0x0300 && u <= 0x036F) || (u >= 0x0610 && u <= 0x061A) ||
        (u >= 0x064B && u <= 0x065F) || u == 0x0670 || (u >= 0x06D6 && u <= 0x06EF) ||
        (u >= 0x08D3 && u <= 0x08FF) || u == 0xFB1E)
        return true;
    // Invisible and format characters.
    if (u == 0x00AD || u == 0x061C || u == 0x180E || u == 0x200B || u == 0x200D || u == 0x200E ||
        u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2064) ||
        (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF)
        return true;
    // Controls other than TAB and LF, DEL, surrogates (so everything beyond
    // the Basic Multilingual Plane, emoji included), variation selectors,
    // the keycap and the replacement characters.
    if (u <= 0x0008 || (u >= 0x000B && u <= 0x001F) || u == 0x007F ||
        (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFE00 && u <= 0xFE0F) || u == 0x20E3 ||
        u == 0xFFFC || u == 0xFFFD)
        return true;
    // TAB, LF and U+200C get through: safe() turns U+200C into a space before it asks here. CR is
    // dropped, so a stray one leaves no trace.
    return false;
}

// Symbols the font lacks, as texts it has.
const char16_t *symbolFor(char16_t u) {
    switch (u) {
        case 0x2190:
            return u"<-";
        case 0x2191:
            return u"^";
        case 0x2192:
            return u"->";
        case 0x2193:
            return u"v";
        case 0x21D2:
            return u"=>";
        case 0x2794:
            return u"->";
        case 0x279C:
            return u"->";
        case 0x2713:
        case 0x2714:
            // The check marks become a square root sign, the nearest shape available; the crosses
            // below become a multiplication sign in the same way.
            return u"\u221A";
        case 0x2717:
        case 0x2718:
            return u"\u00D7";
        case 0x2605:
        case 0x2606:
            return u"*";
        case 0x25CF:
        case 0x25CB:
        case 0x25A0:
        case 0x25AA:
            return u"\u2022";
        default:
            // Null tells safe() to keep the character as it is.
            return nullptr;
    }
}

const QString kEllipsis = QStringLiteral("…");

// Only the end is trimmed, so the indentation of a paragraph's line survives.
QString trimmedEnd(QString s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].isSpace()) --end;
    s.truncate(end);
    return s;
}

QStringList capLines(QStringList lines, qsizetype n) {
    if (lines.size() <= n) return lines;
    // The ellipsis is a line of its own on top of the n kept: 45 lines with a limit of 40 come
    // back as 41.
    lines.resize(n);
    lines.append(kEllipsis);
    return lines;
}

QString clip(const QString& text, qsizetype n) {
    if (text.size() <= n) return text;
    // The limit applies to the text, not to the ellipsis, so the result can be one unit longer
    // than n. Spaces at the cut are removed so that the ellipsis follows the last word directly.
    return trimmedEnd(text.left(n)) + kEllipsis;
}

QStringList splitLines(QString text) {
    // Windows line ends are unified first, otherwise each line would keep a CR at its end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

}  // namespace

QString PdfKit::safe(const QString& text) {
    // Expansion has to come first, because it can produce the decomposed letters that the next
    // step joins. U+FEF5 becomes U+0644, U+0627, U+0653, and the last two are then composed to
    // U+0622.
    QString s = expandFragile(text);
    // Composing must happen before the loop that drops marks. There U+0653 to U+0655 are removed,
    // and a letter still in two parts would lose its sign and be left bare.
    for (const auto& [pair, composed] : kCompositions) {
        const QString from = QString::fromUtf16(pair.data(), 2);
        if (s.contains(from)) s.replace(from, QChar(composed));
    }
    // Both are printed as the plain U+0647. The decomposed form of U+06C0, U+06D5 with U+0654,
    // ends the same way, as its mark is dropped below.
    s.replace(QChar(0x06C0), QChar(0x0647));
    s.replace(QChar(0x06D5), QChar(0x0647));

    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        // A joiner that separates letters without a visible gap; a space keeps the two parts from
        // running together.
        if (u == 0x200C) {
            out += QLatin1Char(' ');
        } else if (u == 0x2028 || u == 0x2029) {
            out += QLatin1Char('\n');
        } else if (isDropped(u)) {
            continue;
        } else if (const char16_t *symbol = symbolFor(u)) {
            out += QString::fromUtf16(symbol);
        } else {
            out += ch;
        }
    }
    return out;
}

QString PdfKit::paragraphText(const QString& text) {
    QStringList kept;
    for (const QString& raw : splitLines(text)) {
        const QString line = trimmedEnd(raw);
        // Runs of blank lines shrink to one and blank lines at the start vanish: a, three blank
        // lines, b becomes a, one blank line, b.
        if (line.isEmpty() && (kept.isEmpty() || kept.last().isEmpty())) continue;
        kept.append(line);
    }
    // Two limits in turn, 40 lines and then 2400 units, so neither many short lines nor one
    // endless line can fill the document.
    return clip(capLines(kept, 40).join(QLatin1Char('\n')), 2400);
}

QString PdfKit::cellText(const QString& text) {
    QStringList kept;
    for (const QString& raw : splitLines(text)) {
        const QString line = raw.trimmed();
        // Unlike in a paragraph, blank lines are left out altogether and lines are trimmed on both
        // sides, which keeps table rows low.
        if (!line.isEmpty()) kept.append(line);
    }
    return clip(capLines(kept, 8).join(QLatin1Char('\n')), 600);
}

QString PdfKit::captionText(const QString& text) {
    return clip(text, 200);
}

QString PdfKit::fileNamePart(const QString& text, const QString& fallback) {
    static const QRegularExpression reserved(QStringLiteral(R"([\\/:*?"<>|])"));
    static const QRegularExpression controls(QStringLiteral("[\\x{0000}-\\x{001f}]"));
    QString s = text;
    // Reserved characters are replaced and not removed, so a/b gives a-b and the parts stay apart.
    s.replace(reserved, QStringLiteral("-"));
    s.remove(controls);
    s = s.trimmed();
    // Tested after cleaning, so a text of spaces or control characters also yields the fallback,
    // which is returned unchanged.
    if (s.isEmpty()) return fallback;
    constexpr qsizetype kMax = 60;
    if (s.size() <= kMax) return s;
    // Cut at the last character boundary within 60 code units, so that a
    // surrogate pair or a combined character is never split.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, s);
    boundaries.setPosition(kMax);
    // If an emoji takes units 59 and 60, counted from 0, position 60 lies in its middle and the
    // cut moves back to 59.
    if (!boundaries.isAtBoundary()) boundaries.toPreviousBoundary();
    // The finder reports -1 when it has no position, hence the lower bound of 0. Trimming again
    // removes a space that the cut may have left at the end.
    return s.left(std::max<qsizetype>(0, boundaries.position())).trimmed();
}
