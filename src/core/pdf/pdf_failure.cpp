/*
 * Logs the cause of a failed PDF export and shows the user a general message without the technical
 * detail.
 */
#include "core/pdf/pdf_failure.h"

#include "core/l10n/localization.h"
#include "core/utils/logging.h"
#include "core/widgets/toolkit_snack_bar.h"

#include <QString>

void reportPdfFailure(const char *what, const std::exception_ptr& failure) {
    QString error = QStringLiteral("unknown error");
    try {
        // Rethrowing is how the text is reached; a null pointer must not be rethrown and keeps
        // "unknown error".
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    qCDebug(lcUi).noquote() << what << "PDF export failed:" << error;
    showPdfFailure();
}

void showPdfFailure() {
    toolkitSnackBarProvider().show(Localization::text("reports.pdf_failed"),
                                   ToolkitSnackBar::kLifetime);
}
