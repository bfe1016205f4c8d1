/*
 * Feeds the settings page from the app-wide providers: the getters read the session, language,
 * theme, reminders and app lock at each call, and the constructor passes the providers' change
 * signals on so that the view reads again. Choices go the other way: they are checked here and
 * handed to the provider concerned. The reminder operations are coroutines that may outlast the
 * page, so they hold a QPointer to it and ask it after waiting, before they report a toast.
 */
#include "features/settings/settings_screen_presenter.h"

#include "core/l10n/localization.h"
#include "core/notifications/reminder_scheduler.h"
#include "core/notifications/reminder_time_controller.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/platform/url_opener.h"
#include "core/providers/theme_mode_controller.h"
#include "core/screens/screen_call.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/session/session.h"
#include "core/update/update_checker.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/languages.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"

#include <QLocale>
#include <QUrl>

namespace {

// Not translated. Its first letter also stands in for the avatar when there is no first name.
const QString kProductName = QStringLiteral("Korvalt");

// The server only needs to know the language; the local choice stands
// whatever it answers.
QCoro::Task<void> tellServerLanguage(QString code) {
    // Uses only its own copy of the code and the session, so it can run on after the page is gone.
    // Failures end here in the debug log.
    try {
        SessionController::ProfileChanges changes;
        changes.locale = code;
        co_await sessionProvider().updateProfile(std::move(changes));
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "language update failed:" << e.what();
    } catch (...) {
        qCDebug(lcUi) << "language update failed";
    }
}

}  // namespace

SettingsScreenPresenter::SettingsScreenPresenter(QObject *parent) : QObject(parent) {
    connect(&sessionProvider(), &SessionController::stateChanged, this,
            &SettingsScreenPresenter::profileChanged);
    // Values that did not change are announced too, because their texts depend on the language:
    // the avatar's capital letter, the digits of the reminder time and the words for the lock's
    // status.
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        emit languageChanged();
        emit profileChanged();
        emit reminderTimeChanged();
        emit appLockChanged();
    });
    connect(&themeModeProvider(), &ThemeModeController::modeChanged, this,
            &SettingsScreenPresenter::themeChanged);
    connect(&remindersEnabledProvider(), &RemindersEnabled::enabledChanged, this,
            &SettingsScreenPresenter::remindersChanged);
    connect(&reminderTimeProvider(), &ReminderTimeController::timeChanged, this,
            &SettingsScreenPresenter::reminderTimeChanged);
    connect(&appLockProvider(), &AppLockController::stateChanged, this,
            &SettingsScreenPresenter::appLockChanged);
}

QString SettingsScreenPresenter::avatarLetter() const {
    const auto& user = sessionProvider().state().user;
    const QString first = user ? user->firstName.trimmed() : QString();
    // Covers a user without a first name, a name of blanks only and nobody being signed in.
    if (first.isEmpty()) return kProductName.left(1);
    // The language's own capitals: Turkish writes "i" as "İ".
    return QLocale(localizationProvider().language()).toUpper(first.left(1));
}

QString SettingsScreenPresenter::fullName() const {
    const auto& user = sessionProvider().state().user;
    return user ? user->fullName() : QString();
}

QString SettingsScreenPresenter::profileSubtitle() const {
    const auto& user = sessionProvider().state().user;
    if (!user) return {};
    // A job title of blanks only counts as missing, and the email takes its place.
    if (user->jobTitle && !user->jobTitle->trimmed().isEmpty()) return *user->jobTitle;
    return user->email;
}

QString SettingsScreenPresenter::language() const {
    return localizationProvider().language();
}

QString SettingsScreenPresenter::languageName() const {
    return languageLabel(language());
}

QStringList SettingsScreenPresenter::languageCodes() const {
    QStringList codes;
    for (const auto& [code, name] : Languages::languageNames()) codes << code;
    return codes;
}

QString SettingsScreenPresenter::languageLabel(const QString& code) {
    for (const auto& [known, name] : Languages::languageNames()) {
        if (known == code) return name;
    }
    // An unknown code is shown in capitals, "xx" as "XX", rather than as an empty label.
    return code.toUpper();
}

int SettingsScreenPresenter::themeIndex() const {
    // The index is the enum's own number, and setTheme casts it back. The page's choices must
    // therefore stand in the order of the enum's values.
    return int(themeModeProvider().mode());
}

bool SettingsScreenPresenter::remindersOn() const {
    return remindersEnabledProvider().enabled();
}

int SettingsScreenPresenter::reminderHour() const {
    return reminderTimeProvider().hour();
}

int SettingsScreenPresenter::reminderMinute() const {
    return reminderTimeProvider().minute();
}

QString SettingsScreenPresenter::reminderTimeText() const {
    // Shows the encoded form of the time with at most its digits changed, so a different encoding
    // would show on the page.
    return Formats::faDigitsIfFa(reminderTimeProvider().time().encode());
}

QString SettingsScreenPresenter::appLockStatus() const {
    return Localization::text(appLockProvider().enabled() ? QStringLiteral("security.status_on")
                                                          : QStringLiteral("security.status_off"));
}

QString SettingsScreenPresenter::versionText() const {
    return Localization::text(QStringLiteral("settings.version"),
                              {{QStringLiteral("version"), UpdateChecker::builtInVersion()}});
}

QString SettingsScreenPresenter::supportEmail() {
    // The macro has to expand to a string literal, as QStringLiteral takes nothing else.
    return QStringLiteral(KORVALT_SUPPORT_EMAIL);
}

QString SettingsScreenPresenter::aboutFooter() {
    // The year is read from the device clock at each call, and its digits stay Latin in every
    // language.
    return kProductName + QStringLiteral(" © ") + QString::number(DeviceClock::now().date().year());
}

bool SettingsScreenPresenter::chooseLanguage(const QVariant& picked) {
    if (!picked.isValid() || picked.isNull()) return false;
    const QString code = picked.toString();
    // Choosing the current language again stops here, so neither the page is rebuilt nor the
    // server called for nothing. Unknown codes are refused as well.
    if (code.isEmpty() || code == language() || !Languages::codes().contains(code)) return false;
    switchLanguage(code);
    return true;
}

void SettingsScreenPresenter::switchLanguage(const QString& code) {
    // May rebuild this very page: nothing of the page is used after it.
    localizationProvider().setLanguage(code);
    // Started without an owner, as the line above may have destroyed this page. For the same
    // reason code must not refer to a string the page owns: it is read again here.
    ScreenCall::start(nullptr, tellServerLanguage(code), "language update");
}

void SettingsScreenPresenter::setTheme(int index) {
    // Keeps the cast below within the three modes, 0 to 2.
    if (index < 0 || index > 2) return;
    themeModeProvider().set(ThemeModeController::Mode(index));
}

void SettingsScreenPresenter::setReminders(bool on) {
    ScreenCall::start(this, switchReminders(on), "switching reminders");
}

QCoro::Task<std::optional<SettingsToast>> SettingsScreenPresenter::switchReminders(bool on) {
    if (!on) {
        // Switching off needs no permission and shows no toast.
        co_await remindersEnabledProvider().set(false);
        co_return std::nullopt;
    }
    // The page may be gone when the permission answer comes.
    QPointer<SettingsScreenPresenter> self(this);
    const bool granted = co_await Reminders::requestPermission();
    // Noted once the question has been answered, whether with yes or no.
    RemindersEnabled::markPrompted();
    // On whatever the answer: the toast below explains a refusal.
    co_await remindersEnabledProvider().set(true);
    if (granted) {
        // Comes after set(true), so the scheduler finds reminders already switched on.
        co_await reminderSchedulerProvider().flush();
        co_return std::nullopt;
    }
    // Only the toast needs the page. The steps above use app-wide objects, so the switch is
    // completed even if the page closed during the question.
    if (!self) co_return std::nullopt;
    const SettingsToast toast = deniedToast();
    report(toast);
    co_return toast;
}

void SettingsScreenPresenter::pickedReminderTime(const QVariant& picked) {
    const QVariantMap time = picked.toMap();
    // A value that is not a map turns into an empty one and stops here, leaving the time as it
    // was.
    if (!time.contains(QStringLiteral("hour")) || !time.contains(QStringLiteral("minute"))) return;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = time.value(QStringLiteral("hour")).toInt(&hourOk);
    const int minute = time.value(QStringLiteral("minute")).toInt(&minuteOk);
    // A failed conversion gives 0, which would pass the range test as midnight; hence the two
    // flags. 23:59 is the last time accepted, 24:00 is refused.
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
    reminderTimeProvider().setTime(hour, minute);
}

void SettingsScreenPresenter::sendTestReminder() {
    ScreenCall::start(this, sendTest(), "test reminder");
}

QCoro::Task<std::optional<SettingsToast>> SettingsScreenPresenter::sendTest() {
    QPointer<SettingsScreenPresenter> self(this);
    const bool sent = co_await Reminders::sendTest();
    if (!self) co_return std::nullopt;
    // Assumes a refusal, and is replaced below when the test went out.
    SettingsToast toast = deniedToast();
    if (sent) {
        const int count = co_await Reminders::pendingCount();
        // Asked again, because the page may also close during this second wait.
        if (!self) co_return std::nullopt;
        toast = testSentToast(count);
    }
    report(toast);
    co_return toast;
}

SettingsToast SettingsScreenPresenter::deniedToast() {
    // A known error gives a toast without a button, as the system settings are offered only for a
    // refusal. With no error text the cause is taken to be a missing permission.
    if (const auto error = Reminders::lastError(); error && !error->isEmpty()) {
        return {Localization::text(QStringLiteral("settings.reminders_unavailable"),
                                   {{QStringLiteral("error"), *error}}),
                {},
                kUnavailableLifetime,
                false};
    }
    return {Localization::text(QStringLiteral("settings.reminders_denied")),
            Localization::text(QStringLiteral("settings.open_settings")), kDeniedLifetime, true};
}

SettingsToast SettingsScreenPresenter::testSentToast(int count) {
    return {Localization::text(QStringLiteral("settings.reminder_test_sent"),
                               {{QStringLiteral("count"), Formats::number(count)}}),
            {},
            kTestSentLifetime,
            false};
}

void SettingsScreenPresenter::report(const SettingsToast& toast) {
    const int duration = int(toast.duration.count());
    // The flag picks the signal, not the label: notice has no place for an action, so a label
    // without the flag would be lost.
    if (toast.opensSystemSettings)
        emit deniedNotice(toast.message, toast.actionLabel, duration);
    else
        emit notice(toast.message, duration);
}

void SettingsScreenPresenter::openSystemSettings() {
    Reminders::openSystemSettings();
}

void SettingsScreenPresenter::logoutAnswered(bool confirmed) {
    if (confirmed) sessionProvider().signOut();
}

bool SettingsScreenPresenter::openSupportMail() {
    // An exception and the opener's own refusal both come out as false, so the caller has one case
    // of failure to handle.
    try {
        return urlOpenerProvider().openUrl(QUrl(QStringLiteral("mailto:") + supportEmail()));
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "opening the mail app failed:" << e.what();
        return false;
    }
}

#include "moc_settings_screen_presenter.cpp"
