#pragma once

#include "core/screens/screen_call.h"
#include "core/screens/screen_reporter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// What every form shares: the busy flag, the uuid a new record is written
// under and the save with its checks. A refusal or failure is reported
// through failed(key); the view shows the toast. Most forms write one
// record; a few save elsewhere (a ticket sent to the server, the app lock's
// PIN) through the same steps.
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
    // what names the save in its debug line: "<what> failed: <error>";
    // failureKey is the toast's translation key of a failed save.
    RecordFormController(const char *what, QObject *parent,
                         const char *failureKey = "common.error_failed");

    // What a save came to. Saved: saved(), and busy stays set as the form
    // closes. Gone: the edited record was deleted meanwhile. StaysOpen:
    // nothing more to say (a question declined, or a change the form shows
    // in place); busy is cleared.
    enum class Written { Saved, Gone, StaysOpen };

    // The checks of the values as they stand: the refusal's translation
    // key, or null when they can be written.
    [[nodiscard]] virtual const char *refusal() const = 0;
    // Told the outcome of every check a save makes (null: passed), so a form
    // can mark its fields; the refusal itself is reported through failed.
    virtual void checked(const char * /*refusal*/) {}

    // A save that writes at once: ignored while busy, refused by refusal(),
    // then write(); what it throws is the failure (failureKey) with the values
    // kept. Gone: "common.deleted_meanwhile" and closeRequested(). True once
    // saved.
    template <class Write>
    bool saveWith(Write&& write);

    // The same for a write that waits (a task made by make once the checks
    // passed, giving nothing for Saved or a Written); its failure goes
    // through ScreenCall. A form gone meanwhile is left alone. True once
    // saved. what, when given, names this save in place of the form's.
    template <class Make>
    QCoro::Task<bool> saveWithTask(Make make, const char *what = nullptr);

    void setBusy(bool busy);
    // A new record's uuid again, for a sheet opened anew.
    void renewUuid();
    [[nodiscard]] const char *what() const { return m_what; }

  private:
    // Ignored while busy, else refused or busy from now on.
    [[nodiscard]] bool startSave();
    void finishSave(Written written);
    // Inside a catch block: the debug line and the failure's toast.
    void failSave(const char *what);

    const char *m_what;
    const char *m_failureKey;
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
        failSave(m_what);
        return false;
    }
    finishSave(written);
    return written == Written::Saved;
}

template <class Make>
QCoro::Task<bool> RecordFormController::saveWithTask(Make make, const char *what) {
    if (!startSave()) co_return false;
    const ScreenCallOptions options{.what = what ? what : m_what, .toastKey = m_failureKey};
    // Made before it is awaited: this compiler destroys a temporary inside a
    // co_await expression twice. Making it may throw too (a provider made on
    // first use), and that is the same failure.
    std::optional<decltype(ScreenCall::run(this, make(), options))> call;
    try {
        call.emplace(ScreenCall::run(this, make(), options));
    } catch (...) {
        failSave(options.what);
        co_return false;
    }
    auto done = co_await std::move(*call);
    if (done.gone()) co_return false;
    if (!done) {
        setBusy(false);
        co_return false;
    }
    Written written = Written::Saved;
    if constexpr (std::is_same_v<std::decay_t<decltype(*done)>, Written>) written = *done;
    finishSave(written);
    co_return written == Written::Saved;
}
