#include "core/utils/record_form_controller.h"

#include "core/repos/repos.h"
#include "core/utils/property_update.h"

RecordFormController::RecordFormController(const char *what, QObject *parent)
    : ScreenReporter(parent), m_what(what), m_newUuid(::newUuid()) {}

void RecordFormController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &RecordFormController::busyChanged);
}

void RecordFormController::renewUuid() {
    m_newUuid = ::newUuid();
}

bool RecordFormController::startSave() {
    if (m_busy) return false;
    if (const char *key = refusal()) {
        emit failed(QString::fromLatin1(key));
        return false;
    }
    setBusy(true);
    return true;
}

void RecordFormController::finishSave(Written written) {
    if (written == Written::Gone) {
        setBusy(false);
        emit failed(QStringLiteral("common.deleted_meanwhile"));
        emit closeRequested();
        return;
    }
    emit saved();
}

void RecordFormController::failSave() {
    ScreenCall::logFailure(m_what, std::current_exception());
    setBusy(false);
    emit failed(QStringLiteral("common.error_failed"));
}
