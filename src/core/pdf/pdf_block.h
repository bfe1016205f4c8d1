#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPaintDevice;
class QTextLayout;

// What a block is laid out with: the writer's device, the kit's font family
// and the document's direction. Geometry is in device units; u() converts
// points.
class PdfLayoutContext {
  public:
    PdfLayoutContext(QPaintDevice *device, QString family, bool rtl, qreal unitsPerPoint);

    [[nodiscard]] QPaintDevice *device() const { return m_device; }
    [[nodiscard]] bool rtl() const { return m_rtl; }
    [[nodiscard]] qreal u(qreal points) const { return points * m_unitsPerPoint; }
    // Right in a right-to-left document, left otherwise.
    [[nodiscard]] Qt::Alignment startAlignment() const;
    [[nodiscard]] QFont font(qreal points, bool bold) const;

  private:
    QPaintDevice *m_device;
    QString m_family;
    bool m_rtl;
    qreal m_unitsPerPoint;
    mutable QHash<int, QFont> m_fonts;
};

struct PdfTextStyle {
    qreal size = 10;  // points
    bool bold = false;
    QColor color = Qt::black;
    qreal lineHeight = 1.0;  // factor on the font's own line height
};

// A shaped, measured text. Lines break only at LF until fit() is given a
// width narrower than the text. Copies share the layout.
class PdfTextBox {
  public:
    PdfTextBox(const PdfLayoutContext& context, const QString& text, const PdfTextStyle& style,
               std::optional<Qt::LayoutDirection> direction = std::nullopt);

    // Wraps to width and aligns every line within it (left, right or centre).
    void fit(qreal width, Qt::Alignment alignment);

    [[nodiscard]] qreal naturalWidth() const;
    [[nodiscard]] qreal height() const;
    void paint(QPainter& painter, QPointF topLeft) const;

  private:
    struct Data;
    void layLines(qreal lineWidth);
    std::shared_ptr<Data> d;
};

// One piece of the page flow that is never split, in device units.
struct PdfSlice {
    qreal height = 0;
    std::function<void(QPainter&, QPointF topLeft)> paint;
};

// A block laid out for one width. Without a header it is one slice. A
// table has its header row as header and one slice per body row: pages
// break between rows and every page the table continues on starts with the
// header again.
struct PdfFlow {
    std::optional<PdfSlice> header;
    QList<PdfSlice> slices;
    // Titles: moved to the next page with the start of what follows them
    // rather than left alone at the bottom of a page.
    bool keepWithNext = false;
};

// One element of a document's page flow, as the kit's blocks make them.
class PdfBlock {
  public:
    using Layout = std::function<PdfFlow(const PdfLayoutContext&, qreal width)>;
    explicit PdfBlock(Layout layout) : m_layout(std::move(layout)) {}

    [[nodiscard]] PdfFlow layOut(const PdfLayoutContext& context, qreal width) const {
        return m_layout(context, width);
    }

  private:
    Layout m_layout;
};
