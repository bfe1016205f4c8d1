/*
 * Checks the settings page and its storage card against a fake transport and a fake notification
 * service, so no server is involved. init signs a user in and installs the fakes; a test then
 * queues replies, builds a presenter, calls it as the page would and looks at the texts, the
 * toasts and the recorded requests. Replies have to be queued before a storage card is built, as
 * it starts reading by itself. dropHolders() discards the state held in memory, so whatever is
 * read next comes from the local store, as after a restart.
 */
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminder_time_controller.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/home_navigation.h"
#include "core/providers/theme_mode_controller.h"
#include "core/session/session.h"
#include "features/settings/settings_screen_presenter.h"
#include "features/settings/storage_card_presenter.h"
#include "support/fake_http_transport.h"
#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace tst_settings_screen {

using namespace Qt::StringLiterals;

namespace {

QString t(const QString& key, std::initializer_list<std::pair<QString, QString>> args = {}) {
    return localizationProvider().t(key, args);
}

// Builds the reply the storage card reads: a limit or an "unlimited" flag, never both.
Json storageReply(qint64 used, std::optional<qint64> limit) {
    Json reply = Json::object();
    reply["used"] = used;
    if (limit)
        reply["limit"] = *limit;
    else
        reply["unlimited"] = true;
    // 10 × 1024 × 1024 bytes, which the card writes as 10.0 MB in English.
    reply["max_file_bytes"] = 10'485'760;
    return reply;
}

}  // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void profileCardShowsNameAndSubtitle_data();
    void profileCardShowsNameAndSubtitle();
    void avatarLetterIsCapitalisedAsTheLanguageWrites_data();
    void avatarLetterIsCapitalisedAsTheLanguageWrites();
    void sameLanguageOrDismissedSheetSendsNothing_data();
    void sameLanguageOrDismissedSheetSendsNothing();
    void newLanguageSwitchesAndTellsTheServer();
    void failedLanguageUpdateKeepsTheChoice();
    void languageLabelFallsBackToTheCode();
    void themeChoiceSurvivesARestart();
    void refusedPermissionLeavesRemindersOnAndExplains();
    void failedNotificationServiceShowsItsError();
    void remindersOffCancelsEveryPlan();
    void testReminderReportsThePlannedCount();
    void reminderTimeIsStoredAndShownAsTwoDigits_data();
    void reminderTimeIsStoredAndShownAsTwoDigits();
    void reminderTimeUnderFaUsesPersianDigits();
    void declinedSignOutKeepsTheUser();
    void confirmedSignOutSignsOut();

    void storageBarColour_data();
    void storageBarColour();
    void storageCardTexts();
    void storageCardFiguresFollowTheLanguage_data();
    void storageCardFiguresFollowTheLanguage();
    void storageFailureThenRetry();
    void returningToTheTabReadsThroughTheCache();

  private:
    std::unique_ptr<ClientEnv> m_env;
    // Borrowed from install() and set again by init for each row. It must not be used once cleanup
    // has taken the instance away.
    FakeLocalNotifications *m_notifications = nullptr;
};

void TestSettingsScreen::initTestCase() {
    localizationProvider().init();
}

void TestSettingsScreen::init() {
    localizationProvider().setLanguage(QStringLiteral("en"));
    m_env = std::make_unique<ClientEnv>();
    m_env->givenSignedIn();
    // Reminders keep state outside the environment, so a new ClientEnv alone does not clear it. It
    // is reset here and again in cleanup.
    Reminders::resetForTesting();
    m_notifications = &FakeLocalNotifications::install();
}

void TestSettingsScreen::cleanup() {
    m_env.reset();
    LocalNotifications::setInstance(nullptr);
    Reminders::resetForTesting();
    // The language outlives the environment and several tests end in another one, so it is put
    // back here.
    localizationProvider().setLanguage(QStringLiteral("en"));
}

void TestSettingsScreen::profileCardShowsNameAndSubtitle_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("jobTitle");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subtitle");
    // Only the letter is capitalised; the name itself is shown as stored, so "ann" gives "A" and
    // "ann Lee".
    QTest::newRow("job title") << true << "ann"
                               << "Designer"
                               << "A"
                               << "ann Lee"
                               << "Designer";
    QTest::newRow("no job title: e-mail") << true << "Ann"
                                          << ""
                                          << "A"
                                          << "Ann Lee"
                                          << "ann@example.com";
    // With no first name the letter falls back to K, and the full name is "Lee" without a leading
    // blank.
    QTest::newRow("empty first name: product letter") << true << ""
                                                      << ""
                                                      << "K"
                                                      << "Lee"
                                                      << "ann@example.com";
    QTest::newRow("no user") << false << ""
                             << ""
                             << "K"
                             << ""
                             << "";
}

// Writes the row's user straight into the local store and lets the session load it from there, so
// no server reply is needed.
void TestSettingsScreen::profileCardShowsNameAndSubtitle() {
    QFETCH(bool, signedIn);
    QFETCH(QString, firstName);
    QFETCH(QString, jobTitle);
    QFETCH(QString, letter);
    QFETCH(QString, name);
    QFETCH(QString, subtitle);
    if (signedIn) {
        Json user = userJson();
        user["first_name"] = firstName.toStdString();
        // Left out when empty, so the e-mail rows test a user without the field and not one with
        // an empty title.
        if (!jobTitle.isEmpty()) user["job_title"] = jobTitle.toStdString();
        LocalStore::setSetting(SettingsKeys::key(SettingsKeys::user),
                               QString::fromStdString(user.dump()));
    } else {
        // Both the token and the user are cleared, so that no trace of the sign-in from init is
        // left to load.
        LocalStore::setSetting(SettingsKeys::key(SettingsKeys::token), std::nullopt);
        LocalStore::setSetting(SettingsKeys::key(SettingsKeys::user), std::nullopt);
    }
    // The session from init is still in memory. Without this step the presenter would show that
    // user and not the one just written.
    m_env->dropHolders();
    SettingsScreenPresenter screen;
    QCOMPARE(screen.avatarLetter(), letter);
    QCOMPARE(screen.fullName(), name);
    QCOMPARE(screen.profileSubtitle(), subtitle);
}

void TestSettingsScreen::avatarLetterIsCapitalisedAsTheLanguageWrites_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("letter");
    QTest::newRow("tr dotted i") << "tr"
                                 << "ilknur" << u"\u0130"_s;
    QTest::newRow("tr dotless i") << "tr" << u"\u0131\u015F\u0131l"_s << "I";
    QTest::newRow("en i") << "en"
                          << "ilknur"
                          << "I";
    QTest::newRow("fr accent") << "fr" << u"\u00E9lodie"_s << u"\u00C9"_s;
    QTest::newRow("fa") << "fa" << u"\u0633\u0627\u0631\u0627"_s << u"\u0633"_s;
}

void TestSettingsScreen::avatarLetterIsCapitalisedAsTheLanguageWrites() {
    QFETCH(QString, language);
    QFETCH(QString, firstName);
    QFETCH(QString, letter);
    // Set before the presenter is built and the letter is read, as the language decides the
    // result.
    localizationProvider().setLanguage(language);
    Json user = userJson();
    user["first_name"] = firstName.toStdString();
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::user),
                           QString::fromStdString(user.dump()));
    m_env->dropHolders();
    SettingsScreenPresenter screen;
    QCOMPARE(screen.avatarLetter(), letter);
}

void TestSettingsScreen::sameLanguageOrDismissedSheetSendsNothing_data() {
    QTest::addColumn<QVariant>("picked");
    QTest::newRow("dismissed") << QVariant();
    QTest::newRow("current language") << QVariant(QStringLiteral("en"));
    // "de" is not among the four codes the page offers, so it is treated like a dismissed sheet
    // even though it differs from the current language.
    QTest::newRow("not offered") << QVariant(QStringLiteral("de"));
}

void TestSettingsScreen::sameLanguageOrDismissedSheetSendsNothing() {
    QFETCH(QVariant, picked);
    SettingsScreenPresenter screen;
    QVERIFY(!screen.chooseLanguage(picked));
    // Requests are sent from the event loop, so it gets some time to run before their absence
    // means anything.
    QTest::qWait(20);
    QCOMPARE(localizationProvider().language(), QStringLiteral("en"));
    QVERIFY(m_env->fake().requests.isEmpty());
}

void TestSettingsScreen::newLanguageSwitchesAndTellsTheServer() {
    // The reply carries the new locale too, so the user the client gets back agrees with the
    // choice just made.
    m_env->fake().setHandler([](const HttpRequest&) {
        Json user = userJson();
        user["locale"] = "tr";
        return HttpResponse::reply(200, QByteArray::fromStdString(Json{{"user", user}}.dump()));
    });
    {
        // The presenter lives only in this block and is destroyed right after the choice, so the
        // update must not depend on it to be sent.
        SettingsScreenPresenter screen;
        QVERIFY(screen.chooseLanguage(QStringLiteral("tr")));
        QCOMPARE(screen.languageName(), SettingsScreenPresenter::languageLabel("tr"));
    }
    // The page is gone at once; the server still hears about the language.
    QCOMPARE(localizationProvider().language(), QStringLiteral("tr"));
    QTRY_COMPARE(m_env->fake().requestsTo(QStringLiteral("me")).size(), 1);
    const HttpRequest request = m_env->fake().requestsTo(QStringLiteral("me")).first();
    QCOMPARE(request.method, QByteArray("PUT"));
    // The body holds the locale and nothing else, so switching the language cannot overwrite other
    // profile fields.
    QCOMPARE(FakeHttpTransport::jsonBody(request), (Json{{"locale", "tr"}}));
}

void TestSettingsScreen::failedLanguageUpdateKeepsTheChoice() {
    m_env->fake().enqueueJson(500, Json{{"message", "server_error"}});
    SettingsScreenPresenter screen;
    QVERIFY(screen.chooseLanguage(QStringLiteral("fr")));
    QTRY_COMPARE(m_env->fake().requestsTo(QStringLiteral("me")).size(), 1);
    // The request is recorded before its 500 reply has been dealt with. The pause lets the failure
    // arrive, so that the checks below see its effect on the language and the session.
    QTest::qWait(20);
    QCOMPARE(localizationProvider().language(), QStringLiteral("fr"));
    QVERIFY(sessionProvider().signedIn());
}

// A code without a name of its own is shown in capitals, "de" as "DE". The offered codes are
// compared in order, as the page lists them that way.
void TestSettingsScreen::languageLabelFallsBackToTheCode() {
    QCOMPARE(SettingsScreenPresenter::languageLabel(QStringLiteral("de")), QStringLiteral("DE"));
    QCOMPARE(SettingsScreenPresenter::languageLabel(QStringLiteral("fa")), QStringLiteral("فارسی"));
    SettingsScreenPresenter screen;
    QCOMPARE(screen.languageCodes(), (QStringList{"fa", "en", "tr", "fr"}));
}

// The theme is chosen by its index, and 2 is Dark.
void TestSettingsScreen::themeChoiceSurvivesARestart() {
    SettingsScreenPresenter screen;
    QSignalSpy changed(&screen, &SettingsScreenPresenter::themeChanged);
    screen.setTheme(2);
    QCOMPARE(screen.themeIndex(), 2);
    QCOMPARE(changed.count(), 1);
    // Choosing the current theme again must not emit another signal.
    screen.setTheme(2);
    QCOMPARE(changed.count(), 1);
    screen.setTheme(7);  // not a mode
    QCOMPARE(themeModeProvider().mode(), ThemeModeController::Mode::Dark);
    m_env->dropHolders();
    // Read after the holders are gone, so Dark can only come from the local store.
    QCOMPARE(themeModeProvider().mode(), ThemeModeController::Mode::Dark);
}

void TestSettingsScreen::refusedPermissionLeavesRemindersOnAndExplains() {
    // Reminders are switched off first, so that switching them on below is a real change.
    waitForTask(remindersEnabledProvider().set(false));
    m_notifications->permissionAnswer = false;
    SettingsScreenPresenter screen;
    const auto toast = waitForTask(screen.switchReminders(true));
    QVERIFY(screen.remindersOn());
    // Once the user has decided, the app must not offer reminders again, even though the
    // permission was refused.
    QVERIFY(!RemindersEnabled::shouldPrompt());
    // switchReminders gives a toast only when there is something to tell; on success the result is
    // empty, as the test of switching off shows.
    QVERIFY(toast);
    QCOMPARE(toast->message, t("settings.reminders_denied"));
    QCOMPARE(toast->actionLabel, t("settings.open_settings"));
    QVERIFY(toast->opensSystemSettings);
    QCOMPARE(toast->duration, std::chrono::milliseconds(8000));
    // The setting is stored, so it holds after a restart.
    m_env->dropHolders();
    QVERIFY(remindersEnabledProvider().enabled());
}

// The service's own error text has to reach the user. The system settings could not help here, so
// unlike after a refused permission the toast does not open them.
void TestSettingsScreen::failedNotificationServiceShowsItsError() {
    m_notifications->failInitialise = QStringLiteral("no notification daemon");
    SettingsScreenPresenter screen;
    const auto toast = waitForTask(screen.switchReminders(true));
    QVERIFY(toast);
    QVERIFY2(toast->message.contains(QStringLiteral("no notification daemon")),
             qPrintable(toast->message));
    QVERIFY(!toast->opensSystemSettings);
    QCOMPARE(toast->duration, std::chrono::milliseconds(10000));
}

void TestSettingsScreen::remindersOffCancelsEveryPlan() {
    SettingsScreenPresenter screen;
    // An empty result means success without a message.
    QVERIFY(!waitForTask(screen.switchReminders(true)));
    // Puts a notification into the plan, so that there is certain to be something for switching
    // off to cancel.
    QVERIFY(waitForTask(Reminders::sendTest()));
    QVERIFY(!m_notifications->plan.empty());
    QSignalSpy changed(&screen, &SettingsScreenPresenter::remindersChanged);
    QVERIFY(!waitForTask(screen.switchReminders(false)));
    QVERIFY(!screen.remindersOn());
    // One switch gives one signal; the spy was set up after reminders had been switched on.
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_notifications->plan.empty());
    m_env->dropHolders();
    QVERIFY(!remindersEnabledProvider().enabled());
}

void TestSettingsScreen::testReminderReportsThePlannedCount() {
    // A notification that is already planned. The count in the toast covers the whole plan, so
    // this one and the test reminder make 2.
    PlannedNotification other;
    other.id = 99;
    other.title = QStringLiteral("Due");
    other.at = QDateTime::currentDateTimeUtc().addDays(1);
    m_notifications->plan[99] = other;
    SettingsScreenPresenter screen;
    const auto toast = waitForTask(screen.sendTest());
    QVERIFY(toast);
    QVERIFY(m_notifications->find(Reminders::kTestId));
    QCOMPARE(toast->message, t("settings.reminder_test_sent", {{"count", "2"}}));
    QCOMPARE(toast->duration, std::chrono::milliseconds(6000));

    m_notifications->permissionAnswer = false;
    // Clears what Reminders kept from the first call, so the second one meets the refused
    // permission from a fresh start.
    Reminders::resetForTesting();
    const auto denied = waitForTask(screen.sendTest());
    QVERIFY(denied);
    QCOMPARE(denied->message, t("settings.reminders_denied"));
}

// Rows that give no usable time keep the default of 09:00. Hour and minute are both padded, so 7
// and 5 become 07:05.
void TestSettingsScreen::reminderTimeIsStoredAndShownAsTwoDigits_data() {
    QTest::addColumn<QVariant>("picked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("picked") << QVariant(QVariantMap{{"hour", 7}, {"minute", 5}}) << "07:05";
    QTest::newRow("evening") << QVariant(QVariantMap{{"hour", 21}, {"minute", 30}}) << "21:30";
    QTest::newRow("dismissed") << QVariant() << "09:00";
    // Hours run from 0 to 23, so 24:00 is refused as a whole and not turned into 00:00.
    QTest::newRow("out of range") << QVariant(QVariantMap{{"hour", 24}, {"minute", 0}}) << "09:00";
}

void TestSettingsScreen::reminderTimeIsStoredAndShownAsTwoDigits() {
    QFETCH(QVariant, picked);
    QFETCH(QString, shown);
    SettingsScreenPresenter screen;
    QCOMPARE(screen.reminderTimeText(), QStringLiteral("09:00"));
    screen.pickedReminderTime(picked);
    QCOMPARE(screen.reminderTimeText(), shown);
    m_env->dropHolders();
    // The stored time is compared after a restart. Under English its encoded form is the same as
    // the text shown.
    QCOMPARE(reminderTimeProvider().time().encode(), shown);
}

// The padding zeros have to be Persian as well, so the digits are converted after the time has
// been padded, or padded in Persian.
void TestSettingsScreen::reminderTimeUnderFaUsesPersianDigits() {
    localizationProvider().setLanguage(QStringLiteral("fa"));
    SettingsScreenPresenter screen;
    screen.pickedReminderTime(QVariantMap{{"hour", 7}, {"minute", 5}});
    QCOMPARE(screen.reminderTimeText(), QStringLiteral("۰۷:۰۵"));
}

void TestSettingsScreen::declinedSignOutKeepsTheUser() {
    SettingsScreenPresenter screen;
    screen.logoutAnswered(false);
    // Time for a sign-out started by mistake to show itself in the session or in a request.
    QTest::qWait(20);
    QVERIFY(sessionProvider().signedIn());
    QVERIFY(m_env->fake().requests.isEmpty());
}

void TestSettingsScreen::confirmedSignOutSignsOut() {
    SettingsScreenPresenter screen;
    screen.logoutAnswered(true);
    // Signing out runs on after the call returns, so its end is awaited.
    QTRY_VERIFY(!sessionProvider().signedIn());
    QCOMPARE(m_env->fake().requestsTo(QStringLiteral("auth/logout")).size(), 1);
    // The presenter was built while the user was signed in, so it must follow the session and not
    // keep the old name.
    QVERIFY(screen.fullName().isEmpty());
}

// The bar changes from 90 % on, the limit included: 900 of 1000 does, 899 does not. Use above the
// limit counts as nearly full.
void TestSettingsScreen::storageBarColour_data() {
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("nearlyFull");
    QTest::newRow("exactly 90 %") << qint64(900) << qint64(1000) << true;
    QTest::newRow("89.9 %") << qint64(899) << qint64(1000) << false;
    QTest::newRow("full") << qint64(1000) << qint64(1000) << true;
    QTest::newRow("over") << qint64(2000) << qint64(1000) << true;
    // A limit of 0 gives no share to work out, so the bar stays normal even with 50 bytes used.
    QTest::newRow("limit 0") << qint64(50) << qint64(0) << false;
}

void TestSettingsScreen::storageBarColour() {
    QFETCH(qint64, used);
    QFETCH(qint64, limit);
    QFETCH(bool, nearlyFull);
    StorageInfo info;
    info.used = used;
    info.limit = limit;
    QCOMPARE(StorageCardPresenter::nearlyFull(info), nearlyFull);
    // The same usage without a limit, including the rows that were full, must never count as
    // nearly full.
    info.limit.reset();
    QVERIFY(!StorageCardPresenter::nearlyFull(info));
}

void TestSettingsScreen::storageCardTexts() {
    m_env->fake().enqueueJson(200, storageReply(1024, 1024 * 1024));
    // Holds the reply back, so that the loading state can be seen before the figures arrive.
    m_env->fake().hold(QStringLiteral("attachments"));
    StorageCardPresenter card;
    QCOMPARE(card.status(), StorageCardPresenter::Status::Loading);
    // Waits until the request has reached the transport, since releasing earlier would find
    // nothing to let go.
    QTRY_COMPARE(m_env->fake().waiting(), 1);
    m_env->fake().release();
    QTRY_COMPARE(card.status(), StorageCardPresenter::Status::Ready);
    QVERIFY(!card.unlimited());
    QCOMPARE(card.usageText(),
             t("settings.storage_used", {{"used", AttachmentService::humanSize(1024)},
                                         {"limit", AttachmentService::humanSize(1024 * 1024)}}));
    QCOMPARE(card.hintText(),
             t("settings.storage_hint", {{"max", AttachmentService::humanSize(10'485'760)}}));

    // The next reply has no limit, so a card that is already showing must change both of its texts
    // on refresh. The hint then drops the largest file size, although the reply still carries it.
    m_env->fake().enqueueJson(200, storageReply(5000, std::nullopt));
    card.refresh();
    QTRY_VERIFY(card.unlimited());
    QCOMPARE(card.usageText(),
             t("settings.storage_used_unlimited", {{"used", AttachmentService::humanSize(5000)}}));
    QCOMPARE(card.hintText(), t("settings.storage_unlimited_hint"));
}

// The limit is 104,857,600 bytes, or 100 × 1024 × 1024, and the largest file is a tenth of it. The
// rows differ in the decimal sign, the digits, the unit and the blank before it.
void TestSettingsScreen::storageCardFiguresFollowTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("maxFile");
    QTest::newRow("en") << "en"
                        << "100.0 MB"
                        << "10.0 MB";
    // French keeps a size's figure and unit together with a no-break space.
    QTest::newRow("fr") << "fr" << u"100,0\u00A0Mo"_s << u"10,0\u00A0Mo"_s;
    QTest::newRow("tr") << "tr"
                        << "100,0 MB"
                        << "10,0 MB";
    QTest::newRow("fa") << "fa" << u"۱۰۰٫۰ MB"_s << u"۱۰٫۰ MB"_s;
}

// The usage line and the hint under it write their sizes alike, in the
// language the card was read in and in one chosen while it shows.
void TestSettingsScreen::storageCardFiguresFollowTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, limit);
    QFETCH(QString, maxFile);
    for (const bool switched : {false, true}) {
        // The first pass reads the card in the row's language; the second reads it in English and
        // switches afterwards.
        localizationProvider().setLanguage(switched ? QStringLiteral("en") : language);
        m_env->fake().enqueueJson(200, storageReply(0, 104'857'600));
        StorageCardPresenter card;
        QTRY_COMPARE(card.status(), StorageCardPresenter::Status::Ready);
        // Switched only once the figures are in, so the sizes must not be kept as finished text
        // from the time of the reply.
        if (switched) localizationProvider().setLanguage(language);
        QVERIFY2(card.usageText().contains(limit), qPrintable(card.usageText()));
        QVERIFY2(card.hintText().contains(maxFile), qPrintable(card.hintText()));
        // Compared as a whole too, so the sentence around the figure has to be in the same
        // language as the figure.
        QCOMPARE(card.hintText(), t("settings.storage_hint", {{"max", maxFile}}));
    }
}

// A failed read must not leave the card stuck: the same object recovers on refresh.
void TestSettingsScreen::storageFailureThenRetry() {
    m_env->fake().enqueueJson(503, Json{{"message", "unavailable"}});
    StorageCardPresenter card;
    QTRY_COMPARE(card.status(), StorageCardPresenter::Status::Failed);
    m_env->fake().enqueueJson(200, storageReply(10, 100));
    card.refresh();
    QTRY_COMPARE(card.status(), StorageCardPresenter::Status::Ready);
    // 10 of 100 is well below the 90 % mark.
    QVERIFY(!card.nearlyFull());
}

void TestSettingsScreen::returningToTheTabReadsThroughTheCache() {
    // The card's own tab is 4. It is chosen before the card is built, so that leaving and coming
    // back below are both real changes.
    homeTabProvider().setTab(4);
    m_env->fake().enqueueJson(200, storageReply(10, 100));
    StorageCardPresenter card;
    QTRY_COMPARE(card.status(), StorageCardPresenter::Status::Ready);
    // Counts every read since the start of the test, so the expected numbers add up: 1 for the
    // first, still 1 after the cached one, 2 after the refresh.
    const auto reads = [this] {
        return m_env->fake().requestsTo(QStringLiteral("attachments")).size();
    };
    QCOMPARE(reads(), 1);
    // Set up after the first read has finished, so it sees only what changing tabs brings about.
    QSignalSpy changed(&card, &StorageCardPresenter::changed);
    homeTabProvider().setTab(2);
    QTest::qWait(20);
    // Leaving the tab must not start a read.
    QCOMPARE(changed.count(), 0);
    // Back on this tab: a fresh read, answered by the cached reply.
    homeTabProvider().setTab(4);
    // The request count cannot show that the card read again, since a cached reply leaves it at 1.
    // The signals are the only sign.
    QTRY_VERIFY(changed.count() >= 2);
    QCOMPARE(reads(), 1);
    // The refresh button always goes to the server.
    m_env->fake().enqueueJson(200, storageReply(95, 100));
    card.refresh();
    // The cached reply says 10 of 100 and the new one 95 of 100, so only figures fresh from the
    // server can turn this true.
    QTRY_VERIFY(card.nearlyFull());
    QCOMPARE(reads(), 2);
}

KORVALT_TEST_MAIN(TestSettingsScreen)

}  // namespace tst_settings_screen
#include "tst_settings_screen.moc"
