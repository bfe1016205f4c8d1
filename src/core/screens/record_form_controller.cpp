/*
 * Gates and ends a form's save: startSave runs the checks and takes the busy flag, finishSave
 * turns the write's outcome into signals, and failSave reports a throw.
 */
#include "core/screens/record_form_controller.h"

#include "core/repos/repos.h"
#include "core/utils/property_update.h"

RecordFormController::RecordFormController(const char *what, QObject *parent,
                                           const char *failureKey)
    : ScreenReporter(parent), m_what(what), m_failureKey(failureKey), m_newUuid(::newUuid()) {}

void RecordFormController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &RecordFormController::busyChanged);
}

void RecordFormController::renewUuid() {
    m_newUuid = ::newUuid();
}

bool RecordFormController::startSave() {
    // Returns before checked(), so a repeated save leaves the form's field marks alone.
    if (m_busy) return false;
    const char *key = refusal();
    checked(key);
    if (key) {
        emit failed(QString::fromLatin1(key));
        return false;
    }
    setBusy(true);
    return true;
}

void RecordFormController::finishSave(Written written) {
    if (written == Written::Gone) {
        // Cleared before the signals, so their handlers already see the form as free.
        setBusy(false);
        emit failed(QStringLiteral("common.deleted_meanwhile"));
        emit closeRequested();
        return;
    }
    if (written == Written::StaysOpen) {
        setBusy(false);
        return;
    }
    emit saved();
}

void RecordFormController::failSave(const char *what) {
    // current_exception() is null outside a catch block, and logFailure would then write no line.
    ScreenCall::logFailure(what, std::current_exception());
    setBusy(false);
    emit failed(QString::fromLatin1(m_failureKey));
}

#include "moc_record_form_controller.cpp"
