/*
 * Measures text at its full size and scales that size by the ratio of room to measured width.
 * lineSize() does so for one text, rowSizes() with one shared factor for a whole row. fitSize()
 * and figureRow() offer both to QML, and no state is kept between calls.
 */
#include "core/widgets/fit_text.h"

#include "core/widgets/qml_object_list.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// A width that is zero, negative or not finite counts as no limit, so callers keep the full size.
bool usable(qreal width) {
    return std::isfinite(width) && width > 0;
}

qreal naturalWidth(const QString& text, QFont font, qreal size, int weight) {
    // Changes only the by-value copy of the font; a pixel size must be above zero, hence the floor
    // of 1.
    font.setPixelSize(std::max(1, qRound(size)));
    if (weight > 0) font.setWeight(static_cast<QFont::Weight>(weight));
    return QFontMetricsF(font).horizontalAdvance(text);
}

QString field(const QVariant& figure, const char *name) {
    if (auto *object = figure.value<QObject *>()) return object->property(name).toString();
    return figure.toMap().value(QLatin1String(name)).toString();
}

}  // namespace

qreal FitText::baseSize(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    // Points to pixels at 96 per inch: 12 points give 16.
    if (font.pointSizeF() > 0) return font.pointSizeF() * 4.0 / 3.0;
    return 14;
}

qreal FitText::lineSize(const QString& text, const QFont& font, qreal width, qreal minSize) {
    const qreal base = baseSize(font);
    if (!usable(width)) return base;
    const qreal natural = naturalWidth(text, font, base, 0);
    if (natural <= width) return base;
    // One percent is held back as slack. Base 14, natural 200 and width 150 give 10.395; a minSize
    // of 12 wins over that, and the text then stays wider than width.
    return std::max(base * width * 0.99 / natural, minSize);
}

FitText::RowSizes FitText::rowSizes(const QList<Figure>& figures, const QFont& font, qreal width,
                                    qreal scale) {
    RowSizes sizes;
    qreal total = 0;
    QList<qreal> widths;
    for (const Figure& f : figures) {
        const qreal w = std::max(naturalWidth(f.label, font, kLabelSize * scale, 400),
                                 naturalWidth(f.value, font, kValueSize * scale, 700));
        widths.append(w);
        total += w;
    }
    qreal c = 1;
    if (usable(width)) {
        const qreal available = width - (figures.size() - 1) * kGap;
        // Widths 120 and 80 in a row of 164 leave 150 after one gap, so c is 0.7425: values would
        // be 10.395 and labels 8.17, and both are raised to their floors, 10.5 and 9.5.
        if (total > 0 && available > 0) c = std::min<qreal>(1, available * 0.99 / total);
    }
    sizes.valueSize = std::max(kValueSize * c, kMinValueSize) * scale;
    sizes.labelSize = std::max(kLabelSize * c, kMinLabelSize) * scale;
    // Shares come from the unshrunk widths in tenths of a pixel, in the figures' order; an empty
    // figure still gets 1.
    for (const qreal w : widths)
        sizes.flex.append(std::max(1, static_cast<int>(std::lround(w * 10))));
    return sizes;
}

qreal FitText::fitSize(const QString& text, const QFont& font, qreal width, qreal minSize) const {
    return lineSize(text, font, width, minSize);
}

QVariantMap FitText::figureRow(const QVariant& figures, const QFont& font, qreal width,
                               qreal scale) const {
    QList<Figure> list;
    for (const QVariant& f : qmlListEntries(figures))
        list.append({field(f, "label"), field(f, "value")});
    const RowSizes sizes = rowSizes(list, font, width, scale);
    QVariantList flex;
    for (const int f : sizes.flex) flex.append(f);
    return {{QStringLiteral("valueSize"), sizes.valueSize},
            {QStringLiteral("labelSize"), sizes.labelSize},
            {QStringLiteral("flex"), flex}};
}

#include "moc_fit_text.cpp"
