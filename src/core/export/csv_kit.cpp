#include "core/export/csv_kit.h"

#include "core/platform/save_panel.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QLatin1String kCrLf("\r\n");

bool isDirectionMark(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

// The plain number a numeric field stands for (an amount, date, time or
// percentage), or none for text. Formatted amounts may carry the system
// locale's own group separator ("." on a Turkish or German system, a narrow
// blank on a French one) and direction marks (a Persian minus), so both
// are cleared before the field is judged.
std::optional<QString> plainNumber(const QString& value) {
    // Most fields are text: a field whose first character past the direction
    // marks is neither a sign nor a digit is never a number.
    const auto first = std::find_if_not(value.cbegin(), value.cend(), isDirectionMark);
    if (first == value.cend()) return std::nullopt;
    const char16_t lead = first->unicode();
    const bool digit = (lead >= u'0' && lead <= u'9') || (lead >= 0x06F0 && lead <= 0x06F9) ||
                       (lead >= 0x0660 && lead <= 0x0669);
    if (!digit && lead != u'+' && lead != u'-' && lead != 0x2212) return std::nullopt;
    static const QRegularExpression numeric(
        QStringLiteral("^[+\\-\u2212]?[0-9\u06F0-\u06F9\u0660-\u0669]"
                       "[0-9\u06F0-\u06F9\u0660-\u0669,\u066C./:%]*$"));
    QString s = value;
    s.removeIf(isDirectionMark);
    // The separator amounts were grouped with: the system locale captured at start.
    const QString group = Formats::groupSeparator();
    if (!group.isEmpty() && group != QLatin1String(",") && group != QStringLiteral("\u066C"))
        s.replace(group, QStringLiteral(","));
    if (!numeric.match(s).hasMatch()) return std::nullopt;
    s = Digits::toLatin(s);
    s.remove(QLatin1Char(','));
    s.remove(QChar(0x066C));
    s.replace(QChar(0x2212), QLatin1Char('-'));
    return s;
}

}  // namespace

QString CsvKit::cell(const QString& value) {
    const QString v = plainNumber(value).value_or(value);
    if (v.contains(QLatin1Char('"')) || v.contains(QLatin1Char(',')) ||
        v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'))) {
        QString quoted = v;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return v;
}

QString CsvKit::encode(const QList<CsvSection>& sections) {
    QString out;
    const auto line = [&out](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0) out += QLatin1Char(',');
            out += cell(fields[i]);
        }
        out += kCrLf;
    };
    // Roughly the text's size, so the document grows without copying itself.
    qsizetype size = 0;
    for (const CsvSection& s : sections)
        for (const QStringList& row : s.rows)
            for (const QString& f : row) size += f.size() + 1;
    out.reserve(size + 1024);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const CsvSection& s = sections[i];
        if (i > 0) out += kCrLf;
        out += cell(s.title);
        out += kCrLf;
        line(s.headers);
        if (s.rows.isEmpty() && s.emptyNote) {
            out += cell(*s.emptyNote);
            out += kCrLf;
        }
        for (const QStringList& row : s.rows) line(row);
    }
    return out;
}

QByteArray CsvKit::fileBytes(const QString& text) {
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QCoro::Task<bool> CsvKit::share(QString text, QString fileName) {
    co_return co_await SavePanel::save(fileBytes(text), fileName, QStringLiteral("text/csv"));
}

QCoro::Task<CsvExportOutcome> exportCsvFile(QString fileName, QList<CsvSection> sections) {
    try {
        const bool saved = co_await CsvKit::share(CsvKit::encode(sections), fileName);
        co_return saved ? CsvExportOutcome::Saved : CsvExportOutcome::Cancelled;
    } catch (const std::exception& e) {
        qCDebug(lcExport) << "csv export failed:" << e.what();
    } catch (...) {
        qCDebug(lcExport) << "csv export failed";
    }
    co_return CsvExportOutcome::Failed;
}
