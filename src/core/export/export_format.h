#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// What the user chose to export to. QML reads it as ExportFormat.Pdf and
// ExportFormat.Csv.
namespace ExportFormats {
Q_NAMESPACE
QML_NAMED_ELEMENT(ExportFormat)

enum class ExportFormat { Pdf, Csv };
Q_ENUM_NS(ExportFormat)

// "ExportFormat.pdf" or "ExportFormat.csv".
[[nodiscard]] QString text(ExportFormat format);

}  // namespace ExportFormats

using ExportFormat = ExportFormats::ExportFormat;
