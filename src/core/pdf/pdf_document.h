#pragma once

#include "core/pdf/pdf_block.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

// The document could not be laid out or written (a block taller than a page,
// a writer that would not start).
class PdfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a document's content function is told about the page, in points.
struct PdfPageContext {
    qreal contentWidth = 0;
    qreal contentHeight = 0;
    bool rtl = false;
};

// One A4 document with a single page flow and the footer "Korvalt — n/N".
// The content function runs when the document is written.
class PdfDocument {
  public:
    using Content = std::function<QList<PdfBlock>(const PdfPageContext&)>;

    // A4 as the PDF writer takes it: whole points, 595 × 842.
    static constexpr qreal kPageWidth = 595;
    static constexpr qreal kPageHeight = 842;
    static constexpr qreal kMarginSide = 36;
    static constexpr qreal kMarginTop = 36;
    static constexpr qreal kMarginBottom = 42;
    static constexpr qreal kFooterGap = 12;
    static constexpr qreal kFooterSize = 8.5;

    PdfDocument(QString fontFamily, bool rtl, Content content);

    [[nodiscard]] bool rtl() const { return m_rtl; }

    // Lays the flow out on pages and writes the PDF. Throws PdfError when a
    // block that cannot break is taller than a page.
    [[nodiscard]] QByteArray toBytes() const;

  private:
    QString m_family;
    bool m_rtl;
    Content m_content;
};
