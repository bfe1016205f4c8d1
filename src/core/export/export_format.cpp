/*
 * Maps each export format to a fixed text; a value outside the enum gives a null string.
 */
#include "core/export/export_format.h"

QString ExportFormats::text(ExportFormat format) {
    switch (format) {
        case ExportFormat::Pdf:
            return QStringLiteral("ExportFormat.pdf");
        case ExportFormat::Csv:
            return QStringLiteral("ExportFormat.csv");
    }
    return {};
}

#include "moc_export_format.cpp"
