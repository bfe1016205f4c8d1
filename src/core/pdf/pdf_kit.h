#pragma once

#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_document.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// A label and its value (totals, summary cards), or a role title and a
// person's name (signature parties).
using PdfPair = std::pair<QString, QString>;

// The width of a table column: fixed points or a share of what is left.
class PdfColumnWidth {
  public:
    [[nodiscard]] static PdfColumnWidth fixed(qreal points) { return {points, 0}; }
    [[nodiscard]] static PdfColumnWidth flex(qreal share) { return {0, share}; }

    [[nodiscard]] bool isFlex() const { return m_flex > 0; }
    [[nodiscard]] qreal points() const { return m_points; }
    [[nodiscard]] qreal share() const { return m_flex; }
    bool operator==(const PdfColumnWidth&) const = default;

  private:
    PdfColumnWidth(qreal points, qreal flex) : m_points(points), m_flex(flex) {}
    qreal m_points;
    qreal m_flex;
};

// The document kit behind every PDF the app writes: A4 pages in the
// document's direction with Vazirmatn embedded, and the shared blocks.
// Every text the kit draws goes through safe().
class PdfKit {
  public:
    // (body row from 0, column in the given order) -> a text colour, or none
    // for the default.
    using CellColor = std::function<std::optional<QColor>(int row, int column)>;

    static const QColor brand;
    static const QColor brandSoft;
    static const QColor inkSoft;
    static const QColor gray;
    static const QColor success;

    static constexpr const char *kRegularFont = ":/assets/fonts/Vazirmatn-Regular.ttf";
    static constexpr const char *kBoldFont = ":/assets/fonts/Vazirmatn-Bold.ttf";

    // Loads both fonts; throws PdfError when one is missing or unreadable.
    static QCoro::Task<PdfKit> load(bool rtl);
    // Tests load the bold font from another file; empty: the bundled one.
    static void setBoldFontPathForTesting(const QString& path);

    [[nodiscard]] bool rtl() const { return m_rtl; }
    // Right in a right-to-left kit, left otherwise.
    [[nodiscard]] Qt::Alignment textAlign() const { return m_rtl ? Qt::AlignRight : Qt::AlignLeft; }
    [[nodiscard]] QString fontFamily() const { return m_family; }

    [[nodiscard]] PdfDocument document(PdfDocument::Content content) const;

    [[nodiscard]] PdfBlock header(const QString& title, const QStringList& lines = {}) const;
    [[nodiscard]] PdfBlock sectionTitle(const QString& title) const;
    [[nodiscard]] PdfBlock subsectionTitle(const QString& title) const;
    [[nodiscard]] PdfBlock paragraph(const QString& text) const;
    // A small grey note (9 points) of at most 200 characters, aligned like
    // paragraphs, with 6 points above and 3 below.
    [[nodiscard]] PdfBlock caption(const QString& text) const;
    [[nodiscard]] PdfBlock spacer(qreal points) const;
    [[nodiscard]] PdfBlock summaryCards(const QList<PdfPair>& cards) const;
    [[nodiscard]] PdfBlock table(const QString& emptyText, const QStringList& headers,
                                 const QList<QStringList>& rows,
                                 const QMap<int, PdfColumnWidth>& widths = {},
                                 const CellColor& cellColor = {}) const;
    [[nodiscard]] PdfBlock totalsBox(const QList<PdfPair>& rows,
                                     const std::optional<QString>& emphasisLabel = {}) const;
    [[nodiscard]] PdfBlock signatures(const QString& dateLabel, const QString& note,
                                      const QList<PdfPair>& parties,
                                      const QString& signatureLabel) const;

    // The printable form of a text with the embedded font.
    [[nodiscard]] static QString safe(const QString& text);
    // A piece of a file name: no path or reserved characters, at most 60
    // characters, never cut inside a character; the fallback when empty.
    [[nodiscard]] static QString fileNamePart(const QString& text, const QString& fallback);
    // Writes the document and hands it to the system: on this desktop, the
    // save panel under fileName. A cancelled panel completes quietly; the
    // writer's, panel's or file's failure throws.
    static QCoro::Task<void> share(PdfDocument document, QString fileName);

    // The text rules of paragraphs and table cells, exposed for their tests.
    [[nodiscard]] static QString paragraphText(const QString& text);
    [[nodiscard]] static QString cellText(const QString& text);
    [[nodiscard]] static QString captionText(const QString& text);

  private:
    PdfKit(QString family, bool rtl) : m_family(std::move(family)), m_rtl(rtl) {}

    QString m_family;
    bool m_rtl;
};
