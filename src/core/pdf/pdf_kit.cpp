/*
 * Builds the content blocks of a PDF and the kit that hands them out. A block is made in two
 * steps: the PdfKit method cleans its texts with safe() and copies them into a closure, and that
 * closure, given a layout context and a width, fits the text boxes and returns a PdfFlow. A flow
 * holds slices, each a height and a painter, so the height summed at layout has to match the steps
 * the painter takes later. load() comes first, because it registers the fonts and the constructor
 * is private. Sizes are written in points and turned into device units by c.u(). share() ends the
 * path by turning a document into bytes for the save panel.
 */
#include "core/pdf/pdf_kit.h"

#include "core/platform/save_panel.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

const QColor PdfKit::brand{0xD9, 0x04, 0x29};
const QColor PdfKit::brandSoft{0xFD, 0xE8, 0xEC};
const QColor PdfKit::inkSoft{0xF5, 0xF6, 0xFA};
const QColor PdfKit::gray{0x6B, 0x72, 0x80};
const QColor PdfKit::success{0x12, 0x92, 0x4F};

namespace {

const QColor kInk = Qt::black;

// The painter's pen and brush are restored afterwards, so a block can fill its background between
// two texts without changing how the next one is drawn. A radius of zero or less gives square
// corners, which the table's body rows use.
void fillRounded(QPainter& p, const QRectF& rect, qreal radius, const QColor& color) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (radius > 0)
        p.drawRoundedRect(rect, radius, radius);
    else
        p.drawRect(rect);
    p.restore();
}

// Wraps a block that is one piece: no header and a single slice. The painter has to stay within
// the height given here, since that is the only size the flow reports.
PdfFlow single(qreal height, std::function<void(QPainter&, QPointF)> paint) {
    return PdfFlow{std::nullopt, {PdfSlice{height, std::move(paint)}}};
}

// The family of one loaded font file: the one registered under that name if
// the app already registered it, else the file is registered now.
QString registerFont(const QString& path) {
    // The file is read before the cache is consulted, so a missing or empty font throws even if
    // the same path was registered earlier.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfError(QStringLiteral("font asset missing: %1").arg(path).toStdString());
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        throw PdfError(QStringLiteral("font asset empty: %1").arg(path).toStdString());
    // Keyed by path and kept for the life of the process, because adding the same data again would
    // register the font a second time. Failures are not stored, so a later call tries again.
    static QHash<QString, QString> families;
    if (auto it = families.constFind(path); it != families.constEnd()) return *it;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // Qt returns an id of -1 when it cannot use the data; that becomes an empty list here, so both
    // ways of failing end in the same throw.
    const QStringList names = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw PdfError(QStringLiteral("font asset unreadable: %1").arg(path).toStdString());
    families.insert(path, names.first());
    return names.first();
}

// Lines of text of one style, stacked with gaps (points) before every line
// but the first; all fitted to one width and alignment.
struct Stack {
    QList<PdfTextBox> boxes;
    QList<qreal> gaps;  // device units, gap before boxes[i]
    qreal height = 0;

    // The box must already be fitted, because its height is read here. The first box gets a gap of
    // 0 whatever is passed, which keeps gaps as long as boxes and height equal to what paint()
    // walks. Boxes 20, 10 and 10 high with a gap of 3 give 20 + 3 + 10 + 3 + 10 = 46.
    void add(PdfTextBox box, qreal gap) {
        if (!boxes.isEmpty()) height += gap;
        gaps.append(boxes.isEmpty() ? 0 : gap);
        height += box.height();
        boxes.append(std::move(box));
    }
    void paint(QPainter& p, QPointF at) const {
        qreal y = at.y();
        for (int i = 0; i < boxes.size(); ++i) {
            y += gaps[i];
            boxes[i].paint(p, QPointF(at.x(), y));
            y += boxes[i].height();
        }
    }
};

// Resolves the table's columns: fixed points, flexible shares of what the
// others leave, the rest their natural width; the whole takes the full width.
QList<qreal> columnWidths(const QList<qreal>& natural, const QMap<int, PdfColumnWidth>& widths,
                          qreal available, qreal unitsPerPoint) {
    // Indexes are positions as painted, left to right, so the keys of widths must already be in
    // that order; table() converts them.
    const int n = static_cast<int>(natural.size());
    QList<qreal> result(n, 0);
    QList<bool> fixed(n, false);
    qreal fixedSum = 0;
    qreal naturalSum = 0;
    qreal flexSum = 0;
    for (int i = 0; i < n; ++i) {
        const auto it = widths.constFind(i);
        // A share of zero is not flexible: it lands here as a fixed width of zero points. That
        // also means flexSum is above zero whenever a flexible column exists, so the division
        // below is sound.
        if (it != widths.constEnd() && !it->isFlex()) {
            result[i] = it->points() * unitsPerPoint;
            fixed[i] = true;
            fixedSum += result[i];
        } else if (it != widths.constEnd()) {
            flexSum += it->share();
        } else {
            result[i] = natural[i];
            naturalSum += natural[i];
        }
    }
    // What is left for the flexible columns. With 500 available, a fixed 100, a natural 100 and
    // shares of 1 and 2, free is 300 and the two columns get 100 and 200.
    const qreal free = available - fixedSum - naturalSum;
    for (int i = 0; i < n; ++i) {
        const auto it = widths.constFind(i);
        if (it == widths.constEnd() || !it->isFlex()) continue;
        // With nothing left, a flexible column asks for its natural width instead of vanishing;
        // the total is then too wide and the shrinking step below divides the room.
        result[i] = free > 0 ? free * it->share() / flexSum : natural[i];
    }
    // Without flexible columns the spare room goes to the natural ones in proportion to their
    // width, so that the table fills the page. Widths 50 and 150 with 100 to spare become 75 and
    // 225. Fixed columns keep their points, so a table of fixed columns alone may stay narrower.
    if (flexSum == 0 && free > 0 && naturalSum > 0) {
        for (int i = 0; i < n; ++i)
            if (!fixed[i]) result[i] += free * natural[i] / naturalSum;
    }
    // Too wide: the columns that are not fixed give way (their texts wrap).
    const qreal total = std::accumulate(result.begin(), result.end(), qreal(0));
    if (total > available) {
        const qreal loose = total - fixedSum;
        const qreal room = available - fixedSum;
        // With 300 available, a fixed 100 and natural widths of 150 and 250, loose is 400 and room
        // is 200, so the two shrink by half to 75 and 125.
        if (room > 0 && loose > 0) {
            for (int i = 0; i < n; ++i)
                if (!fixed[i]) result[i] *= room / loose;
        } else {
            // The fixed columns alone use up the width, so they cannot be spared either and the
            // whole row is scaled down in proportion.
            for (qreal& w : result) w *= available / total;
        }
    }
    return result;
}

// Raises every column to its floor (its header's longest word), taking the
// room from the columns that have more than theirs.
QList<qreal> withFloors(QList<qreal> cols, const QList<qreal>& floors, qreal available) {
    // Columns of 100 and 200 with floors of 120 and 80 in a width of 300: raising the first gives
    // 120 and 200, an excess of 20. Only the second has slack, 120, so it gives up 20 and ends at
    // 180.
    qreal total = 0;
    for (qsizetype j = 0; j < cols.size(); ++j) {
        cols[j] = std::max(cols[j], floors[j]);
        total += cols[j];
    }
    const qreal excess = total - available;
    if (excess <= 0) return cols;
    qreal slack = 0;
    for (qsizetype j = 0; j < cols.size(); ++j) slack += cols[j] - floors[j];
    // Each column already sits on its floor, so there is nothing to take.
    if (slack <= 0) return cols;
    // Capped at 1 so that no column is pushed under its floor, even when the floors together need
    // more than the available width.
    const qreal share = std::min<qreal>(1, excess / slack);
    for (qsizetype j = 0; j < cols.size(); ++j) cols[j] -= (cols[j] - floors[j]) * share;
    return cols;
}

// The widest word of a text, at its size and weight. A table's cells say
// the same words again and again (statuses, units, dates): with known, each
// is measured once.
qreal longestWord(const PdfLayoutContext& c, const QString& text, qreal size, bool bold = true,
                  QHash<QString, qreal> *known = nullptr) {
    // Static so the pattern is compiled once, as this runs for each cell of a table. A text with
    // no words yields 0.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    qreal widest = 0;
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        const auto measure = [&] {
            return PdfTextBox(c, word, {size, bold, Qt::white}).naturalWidth();
        };
        qreal w = 0;
        // The map is keyed by the word alone, so one map may only be shared between calls with the
        // same size and weight. The header calls pass none, because their size changes from round
        // to round.
        if (!known) {
            w = measure();
        } else if (const auto it = known->constFind(word); it != known->constEnd()) {
            w = *it;
        } else {
            w = measure();
            known->insert(word, w);
        }
        widest = std::max(widest, w);
    }
    return widest;
}

}  // namespace

namespace {

// Held in a function so that the string is constructed on first use, and returned by reference so
// that the setter and load() share one value.
QString& boldFontPathForTesting() {
    static QString path;
    return path;
}

}  // namespace

// Takes effect at the next load(); kits already loaded keep what they have.
void PdfKit::setBoldFontPathForTesting(const QString& path) {
    boldFontPathForTesting() = path;
}

// Only the regular font's family name is kept in the kit. A font failure is thrown inside the
// coroutine, so the caller meets it when awaiting the task.
QCoro::Task<PdfKit> PdfKit::load(bool rtl) {
    const QString family = registerFont(QString::fromLatin1(kRegularFont));
    const QString& bold = boldFontPathForTesting();
    // Called for its effect: the bold file gets registered, and a broken one stops the load. The
    // family it returns is not used.
    registerFont(bold.isEmpty() ? QString::fromLatin1(kBoldFont) : bold);
    co_return PdfKit(family, rtl);
}

// Hands on the kit's own family and direction. A table needs this match: its columns are already
// placed by the kit's direction, while its text alignment comes from the layout context.
PdfDocument PdfKit::document(PdfDocument::Content content) const {
    return PdfDocument(m_family, m_rtl, std::move(content));
}

PdfBlock PdfKit::header(const QString& title, const QStringList& lines) const {
    const QString t = safe(title);
    QStringList ls;
    for (const QString& l : lines) ls.append(safe(l));
    // The texts are captured by value, so the block does not depend on the caller's strings still
    // existing when it is laid out.
    return PdfBlock([t, ls](const PdfLayoutContext& c, qreal width) {
        Stack stack;
        PdfTextBox titleBox(c, t, {18, true, PdfKit::brand});
        // Fitting comes before add(), which reads the height of the wrapped text.
        titleBox.fit(width, c.startAlignment());
        stack.add(titleBox, 0);
        for (const QString& l : ls) {
            // A line without letters (a phone number) keeps its groups in
            // reading order: right to left would swap them around the spaces.
            const bool letters =
                std::any_of(l.cbegin(), l.cend(), [](QChar ch) { return ch.isLetter(); });
            PdfTextBox line(c, l, {10.5, false, PdfKit::gray},
                            letters ? std::nullopt : std::optional(Qt::LeftToRight));
            line.fit(width, c.startAlignment());
            stack.add(line, c.u(3));
        }
        const qreal rule = c.u(2);
        // The rule lies at the very bottom of the block, 12 points under the last line, and the
        // painter finds it again as height minus rule.
        const qreal height = stack.height + c.u(12) + rule;
        return single(height, [stack, height, rule, width](QPainter& p, QPointF at) {
            stack.paint(p, at);
            p.fillRect(QRectF(at.x(), at.y() + height - rule, width, rule), PdfKit::brand);
        });
    });
}

PdfBlock PdfKit::sectionTitle(const QString& title) const {
    const QString t = safe(title);
    return PdfBlock([t](const PdfLayoutContext& c, qreal width) {
        const qreal barW = c.u(4), barH = c.u(14), gap = c.u(6);
        PdfTextBox text(c, t, {12.5, true, kInk});
        // Kept at 1 or more so that a very narrow width never asks for a box of zero or negative
        // size.
        const qreal textW = std::max<qreal>(1, width - barW - gap);
        text.fit(textW, c.startAlignment());
        // The row is as high as the taller of bar and text, and both are centred in it, so a title
        // that wraps keeps its bar halfway down.
        const qreal row = std::max(barH, text.height());
        const qreal above = c.u(18), below = c.u(8);
        const bool rtl = c.rtl();
        PdfFlow flow = single(above + row + below, [=](QPainter& p, QPointF at) {
            const qreal top = at.y() + above;
            // In right-to-left the bar moves to the right edge and the text starts at the left.
            // The text box is narrower by the bar and the gap, so the two do not overlap in either
            // direction.
            const qreal barX = rtl ? at.x() + width - barW : at.x();
            const qreal textX = rtl ? at.x() : at.x() + barW + gap;
            p.fillRect(QRectF(barX, top + (row - barH) / 2, barW, barH), PdfKit::brand);
            text.paint(p, QPointF(textX, top + (row - text.height()) / 2));
        });
        // Marks the title as belonging with the block after it, so that a heading need not end a
        // page alone.
        flow.keepWithNext = true;
        return flow;
    });
}

PdfBlock PdfKit::subsectionTitle(const QString& title) const {
    // The cut counts UTF-16 units of the raw title and comes before safe(). If it splits a
    // surrogate pair, the leftover half is dropped there, and the ellipsis is printed as three
    // full stops.
    const QString t =
        safe(title.size() > 300 ? title.left(300).trimmed() + QStringLiteral("…") : title);
    return PdfBlock([t](const PdfLayoutContext& c, qreal width) {
        const qreal padX = c.u(10), padY = c.u(7), above = c.u(14), below = c.u(6);
        PdfTextBox text(c, t, {11, true, kInk});
        text.fit(width - 2 * padX, c.startAlignment());
        const qreal box = text.height() + 2 * padY;
        // The painter runs after this layout call has returned; capturing by value gives it its
        // own copy of the context, so c.u() still works inside it.
        PdfFlow flow = single(above + box + below, [=](QPainter& p, QPointF at) {
            fillRounded(p, QRectF(at.x(), at.y() + above, width, box), c.u(6), PdfKit::inkSoft);
            text.paint(p, QPointF(at.x() + padX, at.y() + above + padY));
        });
        flow.keepWithNext = true;
        return flow;
    });
}

PdfBlock PdfKit::paragraph(const QString& text) const {
    // The limits are applied before cleaning, so they count the caller's characters. Cleaning can
    // still change the length, as one symbol may expand to several characters.
    const QString t = safe(paragraphText(text));
    return PdfBlock([t](const PdfLayoutContext& c, qreal width) {
        PdfTextBox box(c, t, {10, false, PdfKit::gray});
        box.fit(width, c.startAlignment());
        return single(box.height(), [box](QPainter& p, QPointF at) { box.paint(p, at); });
    });
}

PdfBlock PdfKit::caption(const QString& text) const {
    const QString t = safe(captionText(text));
    return PdfBlock([t](const PdfLayoutContext& c, qreal width) {
        const qreal above = c.u(6), below = c.u(3);
        PdfTextBox box(c, t, {9, false, PdfKit::gray});
        box.fit(width, c.startAlignment());
        // The space above is part of the slice, so the painter has to shift the text down by the
        // same amount.
        return single(above + box.height() + below, [box, above](QPainter& p, QPointF at) {
            box.paint(p, at + QPointF(0, above));
        });
    });
}

PdfBlock PdfKit::spacer(qreal points) const {
    return PdfBlock([points](const PdfLayoutContext& c, qreal) {
        // A negative distance counts as zero, since a slice of negative height would pull the
        // following content upwards.
        return single(c.u(std::max<qreal>(0, points)), [](QPainter&, QPointF) {});
    });
}

PdfBlock PdfKit::summaryCards(const QList<PdfPair>& cards) const {
    QList<PdfPair> texts;
    for (const auto& [label, value] : cards) texts.append({safe(label), safe(value)});
    return PdfBlock([texts](const PdfLayoutContext& c, qreal width) {
        const int n = static_cast<int>(texts.size());
        // Returns early because the card width below divides by the number of cards.
        if (n == 0) return single(0, [](QPainter&, QPointF) {});
        const qreal gap = c.u(8), pad = c.u(10);
        // Equal cards with gaps only between them: for a width of 316 and a gap of 8, two cards
        // are (316 - 8) / 2 = 154 wide.
        const qreal cardW = (width - gap * (n - 1)) / n;
        QList<Stack> stacks;
        qreal height = 0;
        for (const auto& [label, value] : texts) {
            Stack s;
            PdfTextBox v(c, value, {13, true, PdfKit::brand});
            v.fit(cardW - 2 * pad, c.startAlignment());
            PdfTextBox l(c, label, {9, false, PdfKit::gray});
            l.fit(cardW - 2 * pad, c.startAlignment());
            s.add(v, 0);
            s.add(l, c.u(3));
            height = std::max(height, s.height + 2 * pad);
            stacks.append(s);
        }
        const bool rtl = c.rtl();
        // Cards in a row share the tallest card's height.
        return single(height, [=](QPainter& p, QPointF at) {
            for (int i = 0; i < n; ++i) {
                // In right-to-left the first card is the rightmost. With a width of 316, cards of
                // 154 and a gap of 8, card 0 starts at 162 and card 1 at 0.
                const qreal x =
                    rtl ? at.x() + width - (i + 1) * cardW - i * gap : at.x() + i * (cardW + gap);
                fillRounded(p, QRectF(x, at.y(), cardW, height), c.u(8), PdfKit::brandSoft);
                stacks[i].paint(p, QPointF(x + pad, at.y() + pad));
            }
        });
    });
}

PdfBlock PdfKit::table(const QString& emptyText, const QStringList& headers,
                       const QList<QStringList>& rows, const QMap<int, PdfColumnWidth>& widths,
                       const CellColor& cellColor) const {
    // Without rows the text box stands in for the whole table: the headers, widths and colours are
    // not used.
    if (rows.isEmpty()) {
        const QString t = safe(emptyText);
        return PdfBlock([t](const PdfLayoutContext& c, qreal width) {
            const qreal pad = c.u(10);
            PdfTextBox box(c, t, {9.5, false, PdfKit::gray});
            box.fit(width - 2 * pad, c.startAlignment());
            const qreal height = box.height() + 2 * pad;
            return single(height, [=](QPainter& p, QPointF at) {
                fillRounded(p, QRectF(at.x(), at.y(), width, height), c.u(6), PdfKit::inkSoft);
                box.paint(p, QPointF(at.x() + pad, at.y() + pad));
            });
        });
    }

    // Rows shorter than the header are padded; a longer row widens the table
    // rather than losing cells.
    qsizetype n = headers.size();
    for (const QStringList& row : rows) n = std::max(n, row.size());
    // Maps the caller's column to its place on the page. In right-to-left with four columns,
    // column 0 goes to place 3 and column 3 to place 0. Headers, cells and widths must all pass
    // through it, or they would no longer line up.
    const auto columnOf = [n, rtl = m_rtl](qsizetype logical) {
        return rtl ? n - 1 - logical : logical;
    };

    QStringList head(n);
    for (qsizetype j = 0; j < headers.size(); ++j) head[columnOf(j)] = safe(headers[j]);
    struct Cell {
        QString text;
        std::optional<QColor> color;
    };
    QList<QList<Cell>> body;
    body.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QList<Cell> cells(n);
        for (qsizetype j = 0; j < n; ++j) {
            Cell& cell = cells[columnOf(j)];
            if (j < rows[r].size()) cell.text = safe(cellText(rows[r][j]));
            // Asked while the block is built, not while it is painted, so the callback need not
            // outlive this call. It gets the caller's column number, not the mirrored one, and is
            // also asked about cells that were padded in.
            if (cellColor) cell.color = cellColor(static_cast<int>(r), static_cast<int>(j));
        }
        body.append(std::move(cells));
    }
    // The width keys are moved to painted positions, as columnWidths() expects. Keys outside the
    // table are dropped.
    QMap<int, PdfColumnWidth> placedWidths;
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it)
        if (it.key() >= 0 && it.key() < n)
            placedWidths.insert(static_cast<int>(columnOf(it.key())), it.value());

    return PdfBlock([head, body, placedWidths, n](const PdfLayoutContext& c, qreal width) {
        const qreal padX = c.u(8), padY = c.u(5);
        const Qt::Alignment align = c.startAlignment();
        // A header never breaks inside a word: its column is at least as wide
        // as the longest one, and when all of them cannot fit the headers get smaller.
        qreal headSize = 10.5;
        QList<qreal> floors(n, 0);
        qreal floorSum = 0;
        do {
            headSize -= 0.5;
            floorSum = 0;
            for (qsizetype j = 0; j < n; ++j) {
                floors[j] = longestWord(c, head[j], headSize) + 2 * padX;
                floorSum += floors[j];
            }
        } while (floorSum > width && headSize > 6);
        // Body words ("Partiellement") do not break either, where the page has
        // room for all of them; a word longer than that still wraps.
        QList<qreal> withBody = floors;
        qreal withBodySum = 0;
        // One map serves all columns, because body text has the same size and weight everywhere;
        // colour does not affect the width.
        QHash<QString, qreal> bodyWords;
        for (qsizetype j = 0; j < n; ++j) {
            for (const auto& cells : body)
                withBody[j] = std::max(
                    withBody[j], longestWord(c, cells[j].text, 9.5, false, &bodyWords) + 2 * padX);
            withBodySum += withBody[j];
        }
        // All or nothing: either each column gets a floor that holds its longest body word, or
        // they all keep the header's floor.
        if (withBodySum <= width) floors = withBody;
        QList<qreal> natural(n, 0);
        QList<PdfTextBox> headBoxes;
        for (qsizetype j = 0; j < n; ++j) {
            // The boxes are made only now, once the header size is settled, since their natural
            // width depends on it.
            headBoxes.append(PdfTextBox(c, head[j], {headSize, true, Qt::white}));
            natural[j] = std::max(natural[j], headBoxes[j].naturalWidth() + 2 * padX);
        }
        QList<QList<PdfTextBox>> bodyBoxes;
        bodyBoxes.reserve(body.size());
        for (const auto& cells : body) {
            QList<PdfTextBox> boxes;
            boxes.reserve(n);
            for (qsizetype j = 0; j < n; ++j) {
                boxes.append(
                    PdfTextBox(c, cells[j].text, {9.5, false, cells[j].color.value_or(kInk)}));
                natural[j] = std::max(natural[j], boxes[j].naturalWidth() + 2 * padX);
            }
            bodyBoxes.append(std::move(boxes));
        }
        // The floors come last, because the shrinking in columnWidths() knows nothing of words and
        // may leave a column narrower than its longest one.
        const QList<qreal> cols =
            withFloors(columnWidths(natural, placedWidths, width, c.u(1)), floors, width);
        QList<qreal> xs(n, 0);
        // Left edges as running sums: columns of 100, 50 and 80 start at 0, 100 and 150, which
        // makes the table 230 wide.
        for (qsizetype j = 1; j < n; ++j) xs[j] = xs[j - 1] + cols[j - 1];
        const qreal tableW = xs.isEmpty() ? 0 : xs.last() + cols.last();

        // Takes the boxes by value because fitting changes them. It may refer to the layout's
        // locals since it is only called before this closure returns; the painter it produces
        // outlives them and therefore copies what it needs.
        const auto rowSlice = [&](QList<PdfTextBox> boxes, std::optional<QColor> background,
                                  qreal radius) {
            qreal h = 0;
            for (qsizetype j = 0; j < n; ++j) {
                boxes[j].fit(std::max<qreal>(1, cols[j] - 2 * padX), align);
                // The tallest cell sets the height of the row; the other cells start at the same
                // top edge.
                h = std::max(h, boxes[j].height());
            }
            h += 2 * padY;
            return PdfSlice{
                h, [=](QPainter& p, QPointF at) {
                    if (background)
                        fillRounded(p, QRectF(at.x(), at.y(), tableW, h), radius, *background);
                    for (qsizetype j = 0; j < n; ++j)
                        boxes[j].paint(p, QPointF(at.x() + xs[j] + padX, at.y() + padY));
                }};
        };
        PdfFlow flow;
        // The header is kept apart from the slices, and each body row becomes a slice of its own,
        // so the rows can be placed one by one.
        flow.header = rowSlice(headBoxes, PdfKit::brand, c.u(4));
        flow.slices.reserve(bodyBoxes.size());
        for (qsizetype r = 0; r < bodyBoxes.size(); ++r) {
            // Every second body row, counted from 1, is shaded.
            const bool shaded = (r + 1) % 2 == 0;
            flow.slices.append(rowSlice(
                bodyBoxes[r], shaded ? std::optional<QColor>(PdfKit::inkSoft) : std::nullopt, 0));
        }
        return flow;
    });
}

PdfBlock PdfKit::totalsBox(const QList<PdfPair>& rows,
                           const std::optional<QString>& emphasisLabel) const {
    struct Row {
        QString label;
        QString value;
        bool emphasised;
    };
    QList<Row> texts;
    for (const auto& [label, value] : rows)
        texts.append({safe(label), safe(value), emphasisLabel && label == *emphasisLabel});
    return PdfBlock([texts](const PdfLayoutContext& c, qreal width) {
        const qreal padX = c.u(14), padY = c.u(12), rowGap = c.u(7), labelGap = c.u(8);
        const qreal inner = width - 2 * padX;
        struct Laid {
            PdfTextBox label;
            PdfTextBox value;
            qreal labelW;
            qreal valueW;
            qreal height;
        };
        QList<Laid> laid;
        qreal height = 2 * padY;
        for (const Row& r : texts) {
            PdfTextBox label(c, r.label,
                             r.emphasised ? PdfTextStyle{12, true, kInk}
                                          : PdfTextStyle{10, false, PdfKit::gray});
            PdfTextBox value(c, r.value,
                             r.emphasised ? PdfTextStyle{13, true, PdfKit::brand}
                                          : PdfTextStyle{10.5, true, kInk});
            // The value keeps its natural width (up to half the box); the label takes the rest.
            const qreal valueW = std::min(value.naturalWidth(), inner / 2);
            value.fit(valueW, c.startAlignment());
            const qreal labelW = std::max<qreal>(1, inner - valueW - labelGap);
            label.fit(labelW, c.startAlignment());
            const qreal h = std::max(label.height(), value.height());
            // Gaps are counted between rows only. The painter also steps over one after the last
            // row, which has no effect because nothing is drawn after it.
            if (!laid.isEmpty()) height += rowGap;
            height += h;
            laid.append({label, value, labelW, valueW, h});
        }
        const bool rtl = c.rtl();
        return single(height, [=](QPainter& p, QPointF at) {
            fillRounded(p, QRectF(at.x(), at.y(), width, height), c.u(8), PdfKit::inkSoft);
            qreal y = at.y() + padY;
            const qreal x0 = at.x() + padX;
            for (const Laid& l : laid) {
                // Label and value change sides with the direction. Each box is as wide as it was
                // fitted, so the value lies against the far edge of the padding.
                const qreal labelX = rtl ? x0 + inner - l.labelW : x0;
                const qreal valueX = rtl ? x0 : x0 + inner - l.valueW;
                l.label.paint(p, QPointF(labelX, y + (l.height - l.label.height()) / 2));
                l.value.paint(p, QPointF(valueX, y + (l.height - l.value.height()) / 2));
                y += l.height + rowGap;
            }
        });
    });
}

PdfBlock PdfKit::signatures(const QString& dateLabel, const QString& note,
                            const QList<PdfPair>& parties, const QString& signatureLabel) const {
    const QString dateText = safe(dateLabel);
    const QString noteText = safe(note);
    const QString signText = safe(signatureLabel);
    QList<PdfPair> people;
    for (const auto& [role, name] : parties) people.append({safe(role), safe(name)});
    return PdfBlock([=](const PdfLayoutContext& c, qreal width) {
        const Qt::Alignment align = c.startAlignment();
        const qreal notePad = c.u(10);
        PdfTextBox noteBox(c, noteText, {9.5, false, kInk, 1.6});
        noteBox.fit(width - 2 * notePad, align);
        const qreal noteH = noteBox.height() + 2 * notePad;
        const qreal between = c.u(16);

        const int n = static_cast<int>(people.size());
        const qreal gap = c.u(12), pad = c.u(12);
        // Without parties the block is only the note, and the division is skipped.
        const qreal boxW = n > 0 ? (width - gap * (n - 1)) / n : 0;
        const qreal inner = boxW - 2 * pad;
        // A date or signature line: label, 14 points, then a rule.
        const qreal ruleSpace = c.u(14), ruleW = c.u(0.8);
        struct Party {
            PdfTextBox role;
            PdfTextBox name;
            PdfTextBox date;
            PdfTextBox sign;
            qreal height;
        };
        QList<Party> boxes;
        qreal rowH = 0;
        for (const auto& [role, name] : people) {
            Party party{PdfTextBox(c, role, {10.5, true, PdfKit::brand}),
                        PdfTextBox(c, name, {10, false, kInk}),
                        PdfTextBox(c, dateText, {9, false, PdfKit::gray}),
                        PdfTextBox(c, signText, {9, false, PdfKit::gray}), 0};
            for (PdfTextBox *b : {&party.role, &party.name, &party.date, &party.sign})
                b->fit(inner, align);
            // This sum mirrors the painter below step by step: role, 3 points, name, 16 points,
            // then date and signature, each with its space and rule. A distance changed in one
            // place has to change in the other, or the frame no longer fits its contents.
            party.height = 2 * pad + party.role.height() + c.u(3) + party.name.height() + c.u(16) +
                           party.date.height() + ruleSpace + ruleW + c.u(16) + party.sign.height() +
                           ruleSpace + ruleW;
            rowH = std::max(rowH, party.height);
            boxes.append(party);
        }
        const bool rtl = c.rtl();
        const qreal height = noteH + (n > 0 ? between + rowH : 0);
        // The note and the frames share one slice, so the signatures are not separated from the
        // text they belong to.
        return single(height, [=](QPainter& p, QPointF at) {
            fillRounded(p, QRectF(at.x(), at.y(), width, noteH), c.u(6), PdfKit::brandSoft);
            noteBox.paint(p, QPointF(at.x() + notePad, at.y() + notePad));
            const qreal top = at.y() + noteH + between;
            for (int i = 0; i < n; ++i) {
                const Party& party = boxes[i];
                const qreal x =
                    rtl ? at.x() + width - (i + 1) * boxW - i * gap : at.x() + i * (boxW + gap);
                p.save();
                const qreal border = c.u(0.6);
                p.setPen(QPen(PdfKit::gray, border));
                p.setBrush(Qt::NoBrush);
                // A stroke is centred on its path, so the rectangle is drawn in by half the border
                // to keep the line inside the box. Each frame uses its own party's height: the
                // tops line up, but a longer name makes only its own box taller.
                p.drawRoundedRect(QRectF(x, top, boxW, party.height)
                                      .adjusted(border / 2, border / 2, -border / 2, -border / 2),
                                  c.u(6), c.u(6));
                p.restore();
                const qreal ix = x + pad;
                qreal y = top + pad;
                party.role.paint(p, QPointF(ix, y));
                y += party.role.height() + c.u(3);
                party.name.paint(p, QPointF(ix, y));
                y += party.name.height() + c.u(16);
                // Both lines have the same layout. The 16 points after the first rule separate it
                // from the signature label; after the second they fall where nothing more is
                // drawn.
                for (const PdfTextBox *line : {&party.date, &party.sign}) {
                    line->paint(p, QPointF(ix, y));
                    y += line->height() + ruleSpace;
                    p.fillRect(QRectF(ix, y, inner, ruleW), PdfKit::gray);
                    y += ruleW + c.u(16);
                }
            }
        });
    });
}

// The document and the name are taken by value, because the coroutine can be suspended while the
// panel is open and must own what it uses.
QCoro::Task<void> PdfKit::share(PdfDocument document, QString fileName) {
    // The bytes are complete before the panel opens, so a failure to write the document is thrown
    // without the user having been asked for a place.
    const QByteArray bytes = document.toBytes();
    co_await SavePanel::save(bytes, fileName, QStringLiteral("application/pdf"));
}
