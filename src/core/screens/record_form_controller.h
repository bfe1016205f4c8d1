#pragma once

#include "core/utils/screen_call.h"
#include "core/utils/screen_reporter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <utility>

// What every sheet that writes one record shares: the busy flag, the uuid a
// new record is written under and the save with its checks. A refusal or
// failure is reported through failed(key); the view shows the toast.
class RecordFormController : public ScreenReporter {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

  public:
    [[nodiscard]] bool busy() const { return m_busy; }
    // Made when the sheet opens: a repeated save rewrites one record
    // instead of adding a second.
    [[nodiscard]] QString newUuid() const { return m_newUuid; }

  signals:
    void busyChanged();
    // Written: the sheet closes, and busy stays set until it has.
    void saved();
    // The edited record is gone: the sheet closes without writing.
    void closeRequested();

  protected:
    // what names the save in its debug line: "<what> failed: <error>".
    RecordFormController(const char *what, QObject *parent);

    enum class Written { Saved, Gone };

    // The checks of the values as they stand: the refusal's translation
    // key, or null when they can be written.
    [[nodiscard]] virtual const char *refusal() const = 0;

    // A save that writes at once: ignored while busy, refused by refusal(),
    // then write(); what it throws is the generic failure with the values
    // kept. Gone: "common.deleted_meanwhile" and closeRequested(). True once
    // saved.
    template <class Write>
    bool saveWith(Write&& write);

    // The same for a write that waits (a task made by make once the checks
    // passed); its failure goes through ScreenCall. A sheet gone meanwhile
    // is left alone.
    template <class Make>
    QCoro::Task<bool> saveWithTask(Make make);

    void setBusy(bool busy);
    // A new record's uuid again, for a sheet opened anew.
    void renewUuid();
    [[nodiscard]] const char *what() const { return m_what; }

  private:
    // Ignored while busy, else refused or busy from now on.
    [[nodiscard]] bool startSave();
    void finishSave(Written written);
    // Inside a catch block: the debug line and the generic failure.
    void failSave();

    const char *m_what;
    QString m_newUuid;
    bool m_busy = false;
};

template <class Write>
bool RecordFormController::saveWith(Write&& write) {
    if (!startSave()) return false;
    Written written = Written::Saved;
    try {
        written = std::forward<Write>(write)();
    } catch (...) {
        failSave();
        return false;
    }
    finishSave(written);
    return written == Written::Saved;
}

template <class Make>
QCoro::Task<bool> RecordFormController::saveWithTask(Make make) {
    if (!startSave()) co_return false;
    // Made before it is awaited: this compiler destroys a temporary inside a
    // co_await expression twice.
    auto work = make();
    const auto done = co_await ScreenCall::run(this, std::move(work),
                                               {.what = m_what, .toastKey = "common.error_failed"});
    if (done.gone()) co_return false;
    if (!done) {
        setBusy(false);
        co_return false;
    }
    finishSave(Written::Saved);
    co_return true;
}
