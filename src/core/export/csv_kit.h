#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One titled block of a CSV document.
struct CsvSection {
    QString title;
    QStringList headers;
    QList<QStringList> rows;
    // Written as one line when there are no rows.
    std::optional<QString> emptyNote;
};

// CSV documents that open cleanly in a spreadsheet: UTF-8 with a byte-order
// mark, CRLF after every line, sections separated by one empty line, and
// numbers (amounts, dates, times) as plain Latin-digit values.
class CsvKit {
  public:
    // The document text, without the byte-order mark.
    [[nodiscard]] static QString encode(const QList<CsvSection>& sections);
    // The file's bytes: EF BB BF, then the text in UTF-8.
    [[nodiscard]] static QByteArray fileBytes(const QString& text);
    // Saves the text through the save panel: true when saved, false when
    // cancelled; throws when the panel or the write fails.
    static QCoro::Task<bool> share(QString text, QString fileName);
    // One field as written.
    [[nodiscard]] static QString cell(const QString& value);
};

// How a CSV export went; the screen reports it ("reports.csv_saved",
// nothing when cancelled, "reports.csv_failed").
enum class CsvExportOutcome { Saved, Cancelled, Failed };

// Writes the sections to a file the user picks through the save panel and
// says how it went. A failure is one debug line. Never throws.
QCoro::Task<CsvExportOutcome> exportCsvFile(QString fileName, QList<CsvSection> sections);
