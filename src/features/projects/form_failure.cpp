/*
 * Logs the exception being handled and shows a general message when a host is given.
 */
#include "features/projects/form_failure.h"

#include "core/l10n/localization.h"

#include <QDebug>

#include <exception>

void reportFormFailure(const char *what, const std::optional<SnackHandle>& host) {
    QString error;
    try {
        // Rethrows the current exception to read its text; with none being handled, this would end
        // the program.
        throw;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    qDebug().noquote() << what << "failed:" << error;
    if (host) host->show(Localization::text("common.error_failed"));
}
