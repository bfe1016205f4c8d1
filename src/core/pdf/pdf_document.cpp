#include "core/pdf/pdf_document.h"

#include "core/pdf/pdf_kit.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Device units per inch: ten per point keeps text metrics precise while the
// layout still works in round numbers.
constexpr int kResolution = 720;
constexpr qreal kUnitsPerPoint = kResolution / 72.0;

struct Placed {
    const PdfSlice *slice;
    qreal y;
};

class Paginator {
  public:
    Paginator(qreal top, qreal bottom) : m_top(top), m_bottom(bottom) {
        m_pages.append(QList<Placed>{});
    }

    // Starts a new page when flow would be the last thing on this one while
    // the start of next no longer fits beside it.
    void keepTogether(const PdfFlow& flow, const PdfFlow& next) {
        qreal need = 0;
        for (const PdfSlice& s : flow.slices) need += s.height;
        if (next.header) need += next.header->height;
        if (!next.slices.isEmpty()) need += next.slices.first().height;
        if (need <= capacity() && m_y + need > m_bottom + kEpsilon && m_y > m_top) newPage();
    }

    void add(const PdfFlow& flow) {
        if (!flow.header) {
            for (const PdfSlice& s : flow.slices) place(s);
            return;
        }
        const PdfSlice& header = *flow.header;
        bool needHeader = true;
        for (const PdfSlice& row : flow.slices) {
            if (header.height + row.height > capacity() + kEpsilon)
                throw PdfError("a table row is taller than a page");
            const qreal need = (needHeader ? header.height : 0) + row.height;
            if (m_y + need > m_bottom + kEpsilon && m_y > m_top) {
                newPage();
                needHeader = true;
            }
            if (needHeader) put(header);
            needHeader = false;
            put(row);
        }
    }

    [[nodiscard]] const QList<QList<Placed>>& pages() const { return m_pages; }

  private:
    static constexpr qreal kEpsilon = 0.01;

    [[nodiscard]] qreal capacity() const { return m_bottom - m_top; }

    void place(const PdfSlice& s) {
        if (s.height > capacity() + kEpsilon) throw PdfError("a block is taller than a page");
        if (m_y + s.height > m_bottom + kEpsilon && m_y > m_top) newPage();
        put(s);
    }
    void put(const PdfSlice& s) {
        m_pages.last().append({&s, m_y});
        m_y += s.height;
    }
    void newPage() {
        m_pages.append(QList<Placed>{});
        m_y = m_top;
    }

    qreal m_top;
    qreal m_bottom;
    qreal m_y = m_top;
    QList<QList<Placed>> m_pages;
};

}  // namespace

PdfDocument::PdfDocument(QString fontFamily, bool rtl, Content content)
    : m_family(std::move(fontFamily)), m_rtl(rtl), m_content(std::move(content)) {}

QByteArray PdfDocument::toBytes() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    // QPageSize::A4 is 595 × 842 points: the writer takes whole points.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Korvalt"));

    const PdfLayoutContext context(&writer, m_family, m_rtl, kUnitsPerPoint);
    const qreal left = context.u(kMarginSide);
    const qreal width = context.u(kPageWidth - 2 * kMarginSide);
    const qreal contentBottom = context.u(kPageHeight - kMarginBottom);

    // The footer sits inside the content area, 12 points below the flow.
    const PdfTextStyle footerStyle{kFooterSize, false, PdfKit::gray};
    const qreal footerHeight =
        context.u(kFooterGap) +
        PdfTextBox(context, QStringLiteral("Korvalt — 0/0"), footerStyle).height();
    const qreal top = context.u(kMarginTop);
    const qreal bottom = contentBottom - footerHeight;

    const PdfPageContext page{kPageWidth - 2 * kMarginSide, (bottom - top) / kUnitsPerPoint, m_rtl};
    const QList<PdfBlock> blocks = m_content ? m_content(page) : QList<PdfBlock>{};

    // First pass: measure every block and break pages, so that the page
    // count is known before the first footer is drawn.
    QList<PdfFlow> flows;
    flows.reserve(blocks.size());
    for (const PdfBlock& block : blocks) flows.append(block.layOut(context, width));
    Paginator paginator(top, bottom);
    for (qsizetype i = 0; i < flows.size(); ++i) {
        if (flows[i].keepWithNext && i + 1 < flows.size())
            paginator.keepTogether(flows[i], flows[i + 1]);
        paginator.add(flows[i]);
    }
    const auto& pages = paginator.pages();

    // Second pass: draw.
    QPainter painter;
    if (!painter.begin(&writer)) throw PdfError("the PDF writer could not start");
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0) writer.newPage();
        for (const Placed& placed : pages[i]) placed.slice->paint(painter, QPointF(left, placed.y));
        // Latin digits and left to right in every language.
        PdfTextBox footer(context, QStringLiteral("Korvalt — %1/%2").arg(i + 1).arg(count),
                          footerStyle, Qt::LeftToRight);
        footer.fit(width, Qt::AlignHCenter);
        footer.paint(painter, QPointF(left, bottom + context.u(kFooterGap)));
    }
    if (!painter.end()) throw PdfError("the PDF could not be written");
    return buffer.data();
}
