#include "core/pdf/pdf_block.h"

#include "core/utils/formats.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

PdfLayoutContext::PdfLayoutContext(QPaintDevice *device, QString family, bool rtl,
                                   qreal unitsPerPoint)
    : m_device(device), m_family(std::move(family)), m_rtl(rtl), m_unitsPerPoint(unitsPerPoint) {}

Qt::Alignment PdfLayoutContext::startAlignment() const {
    return m_rtl ? Qt::AlignRight : Qt::AlignLeft;
}

QFont PdfLayoutContext::font(qreal points, bool bold) const {
    const int key = static_cast<int>(std::lround(points * 20)) * 2 + (bold ? 1 : 0);
    auto it = m_fonts.constFind(key);
    if (it != m_fonts.constEnd()) return *it;
    QFont f;
    f.setFamilies({m_family});
    f.setPointSizeF(points);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Outline metrics, so that measuring and printing agree at any size.
    f.setHintingPreference(QFont::PreferNoHinting);
    m_fonts.insert(key, f);
    return f;
}

struct PdfTextBox::Data {
    QTextLayout layout;
    QColor color;
    qreal lineHeight = 1;
    qreal natural = 0;
    qreal height = 0;
};

PdfTextBox::PdfTextBox(const PdfLayoutContext& context, const QString& text,
                       const PdfTextStyle& style, std::optional<Qt::LayoutDirection> direction)
    : d(std::make_shared<Data>()) {
    const Qt::LayoutDirection dir =
        direction.value_or(context.rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // Invoice numbers and other hyphenated runs keep their order between
    // right-to-left words (the cleaned text carries no direction marks).
    QString laid = dir == Qt::RightToLeft ? Formats::isolateLtrRuns(text) : text;
    // QTextLayout breaks lines at the Unicode line separator, not at LF.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    d->layout.setText(laid);
    d->layout.setFont(QFont(context.font(style.size, style.bold), context.device()));
    QTextOption option;
    option.setTextDirection(dir);
    // Lines are placed by hand (fit), so the layout itself always starts at the left.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    d->layout.setTextOption(option);
    d->layout.setCacheEnabled(true);
    d->color = style.color;
    d->lineHeight = style.lineHeight;
    layLines(1e9);
}

void PdfTextBox::layLines(qreal lineWidth) {
    QTextLayout& layout = d->layout;
    layout.beginLayout();
    qreal y = 0;
    qreal bottom = 0;
    qreal natural = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        // The line height spaces lines apart; the last line adds no extra below.
        bottom = y + line.height();
        y += line.height() * d->lineHeight;
        natural = std::max(natural, line.naturalTextWidth());
    }
    layout.endLayout();
    d->natural = natural;
    d->height = bottom;
}

void PdfTextBox::fit(qreal width, Qt::Alignment alignment) {
    if (d->natural > width + 0.5) layLines(std::max<qreal>(width, 1));
    QTextLayout& layout = d->layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const qreal free = std::max<qreal>(0, width - line.naturalTextWidth());
        qreal x = 0;
        if (alignment & Qt::AlignRight)
            x = free;
        else if (alignment & Qt::AlignHCenter)
            x = free / 2;
        line.setPosition(QPointF(x, line.position().y()));
    }
}

qreal PdfTextBox::naturalWidth() const {
    return d->natural;
}

qreal PdfTextBox::height() const {
    return d->height;
}

void PdfTextBox::paint(QPainter& painter, QPointF topLeft) const {
    painter.setPen(d->color);
    d->layout.draw(&painter, topLeft);
}
