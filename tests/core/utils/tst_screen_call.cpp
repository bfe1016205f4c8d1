// The one way a screen calls out: failures caught, one debug line, the
// session told of server failures where asked, the toast's key reported
// otherwise, and nothing of the screen touched once it is gone.
#include "core/api/api_exception.h"
#include "core/l10n/localization.h"
#include "core/providers/state_handles.h"
#include "core/screens/screen_call.h"
#include "core/session/session.h"
#include "core/widgets/snack_host.h"

#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QCoroTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace tst_screen_call {

using namespace std::chrono_literals;

namespace {

// The ways callThat can end; the data tables use these values as a column.
enum class Failure { None, Unauthorized, Disabled, Validation, Network, Plain };

// A call that takes a moment (so a screen can go meanwhile), then gives 42
// or fails as asked.
QCoro::Task<int> callThat(Failure failure, std::chrono::milliseconds after = 0ms) {
    // A zero delay does not suspend, so the body runs to its end while callThat is being called.
    // An exception is then held in the returned task until something awaits it.
    if (after > 0ms) co_await QCoro::sleepFor(after);
    switch (failure) {
        case Failure::None:
            co_return 42;
        case Failure::Unauthorized:
            throw ApiException(QStringLiteral("unauthorized"), 401);
        case Failure::Disabled:
            // The reason in the body is the text that the session notice is expected to show for a
            // disabled account.
            throw ApiException(QStringLiteral("account_disabled"), 403,
                               Json{{"message", "account_disabled"}, {"reason", "Unpaid"}});
        case Failure::Validation:
            throw ApiException(QStringLiteral("validation"), 422);
        case Failure::Network:
            // No status, as when no answer came back; the debug line prints it as null.
            throw ApiException(QStringLiteral("network_error"), std::nullopt);
        case Failure::Plain:
            // Not an ApiException, so the result has a failure but no apiFailure.
            throw std::runtime_error("disk full");
    }
    // The six values all leave inside the switch; this gives the coroutine a defined end for
    // anything else.
    co_return 0;
}

// A screen that reports its failures instead of showing them.
class ReportingScreen : public ScreenReporter {
    Q_OBJECT
};

}  // namespace

}  // namespace tst_screen_call
// The macro has to stand at global scope and before the first addColumn<Failure>, so the namespace
// is closed for it and opened again.
Q_DECLARE_METATYPE(tst_screen_call::Failure)
namespace tst_screen_call {

// Each test passes callThat, or a small callable, to ScreenCall and looks at where the outcome
// went: the result, the screen's failed signal, the debug log, the session and the toast layer.
// The environment is rebuilt for each data row because some rows sign the user out; the window and
// its toast layer last for the whole run.
class TestScreenCall : public QObject {
    Q_OBJECT

    std::unique_ptr<ClientEnv> env;
    // A window with a toast layer: a call must never show a toast itself.
    std::unique_ptr<QQuickWindow> window;

    static int currentToast() { return snackHostProvider().toastId(); }
    // Gives the text of a toast shown since the id was taken, or an empty string. Comparing ids
    // keeps a toast left over from an earlier test from counting.
    static QString toastSince(int before) {
        const SnackHost *host = &snackHostProvider();
        return host->isShown() && host->toastId() != before ? host->message() : QString();
    }
    // The common settings, with only the session switch left open. Designated initialisers must
    // keep the order in which ScreenCallOptions declares its fields.
    ScreenCallOptions options(bool toSession) const {
        return {.what = "test call", .toSession = toSession, .toastKey = "common.error_network"};
    }

  private slots:
    void initTestCase() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("en"));
        window = std::make_unique<QQuickWindow>();
        // The content item is the parent of the new item and deletes it along with the window, so
        // nothing else has to free it.
        snackHostProvider().attachLayer(new QQuickItem(window->contentItem()));
    }
    void init() {
        env = std::make_unique<ClientEnv>();
        env->givenSignedIn();
        // Makes sure of the starting point: if a test later finds the session signed out, its own
        // call did that. Qt Test does not run the test when this check fails.
        QVERIFY(sessionProvider().signedIn());
    }
    // Ends the old environment before the next init. Assigning over it there would build the new
    // one while the old still existed.
    void cleanup() { env.reset(); }
    void cleanupTestCase() { window.reset(); }

    // In each row the failure goes to exactly one place: either the session signs out, or the
    // screen reports the key.
    void aFailureIsCaughtLoggedAndReported_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("toSession");
        QTest::addColumn<QString>("debugLine");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<bool>("reported");
        const QString unauthorized =
            QStringLiteral("test call failed: ApiException(401, unauthorized)");
        const QString disabled =
            QStringLiteral("test call failed: ApiException(403, account_disabled)");
        const QString network =
            QStringLiteral("test call failed: ApiException(null, network_error)");
        QTest::newRow("401 to the session")
            << Failure::Unauthorized << true << unauthorized << true << false;
        QTest::newRow("disabled account to the session")
            << Failure::Disabled << true << disabled << true << false;
        // The same 401 as in the first row, but with toSession off: the user stays signed in and
        // the screen has to report it.
        QTest::newRow("401 kept from the session")
            << Failure::Unauthorized << false << unauthorized << false << true;
        // toSession only offers the failure to the session. A 422 is not one it acts on, so the
        // report falls back to the screen.
        QTest::newRow("422 the session leaves")
            << Failure::Validation << true
            << QStringLiteral("test call failed: ApiException(422, validation)") << false << true;
        QTest::newRow("network failure") << Failure::Network << true << network << false << true;
        QTest::newRow("thrown std::exception")
            << Failure::Plain << true << QStringLiteral("test call failed: disk full") << false
            << true;
    }
    void aFailureIsCaughtLoggedAndReported() {
        QFETCH(Failure, failure);
        QFETCH(bool, toSession);
        QFETCH(QString, debugLine);
        QFETCH(bool, signedOut);
        QFETCH(bool, reported);
        ReportingScreen screen;
        QSignalSpy failed(&screen, &ReportingScreen::failed);
        const int before = currentToast();
        // This is a check as well as a filter: the test fails if exactly this line is not logged.
        // It has to be set up before the call that logs it.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
        auto result = waitForTask(ScreenCall::run(&screen, callThat(failure), options(toSession)));
        QVERIFY(!result);
        // A false result can mean a failed call or a vanished screen; gone() tells them apart, and
        // here the screen is still alive.
        QVERIFY(!result.gone());
        QVERIFY(result.failure());
        // handled() means that the session took the failure, so the caller has nothing left to
        // say.
        QCOMPARE(result.handled(), signedOut);
        QCOMPARE(result.apiFailure() != nullptr, failure != Failure::Plain);
        QCOMPARE(sessionProvider().signedIn(), !signedOut);
        QCOMPARE(failed.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.error_network"));
        QCOMPARE(toastSince(before), QString());
        // The notice shows the reason from the response body, not the message account_disabled.
        if (failure == Failure::Disabled && toSession)
            QCOMPARE(sessionNoticeProvider().noticeText(), QStringLiteral("Unpaid"));
    }

    // The opposite case: the value comes through, and neither the signal nor a toast appears
    // although a key was given.
    void aSuccessGivesTheValueAndSaysNothing() {
        ReportingScreen screen;
        QSignalSpy failed(&screen, &ReportingScreen::failed);
        const int before = currentToast();
        auto result = waitForTask(ScreenCall::run(&screen, callThat(Failure::None), options(true)));
        QVERIFY(result);
        QCOMPARE(*result, 42);
        QVERIFY(!result.failure());
        QCOMPARE(failed.size(), 0);
        QCOMPARE(toastSince(before), QString());
    }

    // Passes a callable in place of a task, so that making the call is guarded too. The first
    // lambda is no coroutine: it throws before there is a task, and had it been called in the
    // argument list, the exception would have landed in this test.
    void aCallMadeOnlyWhenReachedCatchesWhatItsMakerThrows() {
        QObject screen;
        QTest::ignoreMessage(QtDebugMsg, "test call failed: no client");
        auto result = waitForTask(ScreenCall::run(
            &screen, []() -> QCoro::Task<int> { throw std::runtime_error("no client"); },
            {.what = "test call"}));
        QVERIFY(!result);
        // The same form with a maker that works: the task it returns is awaited and its value
        // handed on.
        auto done = waitForTask(ScreenCall::run(&screen, [] { return callThat(Failure::None); },
                                                {.what = "test call"}));
        QCOMPARE(*done, 42);
    }

    void aScreenReportsTheKeyAndShowsNothing_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("reported");
        QTest::newRow("network failure") << Failure::Network << true;
        QTest::newRow("thrown std::exception") << Failure::Plain << true;
        // The session signed out: nothing for the screen to say.
        QTest::newRow("401 to the session") << Failure::Unauthorized << false;
    }
    // Looks only at what reaches the user: at most one failed signal carrying the key, and no
    // toast in any row.
    void aScreenReportsTheKeyAndShowsNothing() {
        QFETCH(Failure, failure);
        QFETCH(bool, reported);
        ReportingScreen screen;
        QSignalSpy failed(&screen, &ReportingScreen::failed);
        const int before = currentToast();
        // A pattern, because the text after "failed" differs from row to row.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("test call failed"));
        auto result = waitForTask(ScreenCall::run(
            &screen, callThat(failure),
            {.what = "test call", .toSession = true, .toastKey = "common.error_network"}));
        QVERIFY(!result);
        QCOMPARE(failed.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.error_network"));
        QCOMPARE(toastSince(before), QString());
    }
    // A plain QObject has no failed signal to carry the key. The failure is still logged and
    // returned, and no toast may take the signal's place.
    void aScreenThatCannotReportStaysSilent() {
        QObject screen;
        const int before = currentToast();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("test call failed"));
        auto result =
            waitForTask(ScreenCall::run(&screen, callThat(Failure::Network),
                                        {.what = "test call", .toastKey = "common.error_network"}));
        QVERIFY(!result);
        QCOMPARE(toastSince(before), QString());
    }

    void aScreenGoneMidCallIsLeftAlone_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("success") << Failure::None << false;
        QTest::newRow("network failure") << Failure::Network << false;
        // The session still hears of it: signing out does not need the screen.
        QTest::newRow("401") << Failure::Unauthorized << true;
    }
    // Deletes the screen while the call is asleep. The result has to say gone whether the call
    // then succeeds or fails, and only a 401 still has an effect, on the session.
    void aScreenGoneMidCallIsLeftAlone() {
        QFETCH(Failure, failure);
        QFETCH(bool, signedOut);
        auto screen = std::make_unique<QObject>();
        const int before = currentToast();
        // The row that succeeds logs nothing, and an expected line that does not come would fail
        // it.
        if (failure != Failure::None)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("failed"));
        auto pending = ScreenCall::run(screen.get(), callThat(failure, 30ms), options(true));
        // No event loop runs between the start and this line, so the 30 ms sleep cannot have ended
        // yet: the screen is gone first however slow the machine is.
        screen.reset();
        auto result = waitForTask(std::move(pending));
        QVERIFY(result.gone());
        QCOMPARE(toastSince(before), QString());
        QCOMPARE(sessionProvider().signedIn(), !signedOut);
    }

    void aStartedTaskContinuesOnlyWhileItsScreenLives() {
        auto screen = std::make_unique<QObject>();
        int continued = 0;
        ScreenCall::start(screen.get(), callThat(Failure::None, 10ms), "test call",
                          [&](int value) { continued = value; });
        // Polls until the value arrives, which also shows that the continuation runs at all;
        // without that, the second half would prove nothing.
        QTRY_COMPARE(continued, 42);

        // Back to 0, so that a continuation running after the screen has gone would show up as 42.
        continued = 0;
        ScreenCall::start(screen.get(), callThat(Failure::None, 30ms), "test call",
                          [&](int value) { continued = value; });
        screen.reset();
        // Something that must not happen cannot be polled for, so this waits well past the 30 ms.
        // It also keeps the local variable alive until the task is over, since the lambda refers
        // to it.
        QTest::qWait(80);
        QCOMPARE(continued, 0);
    }

    // Nobody awaits a started task, so its exception has no caller to reach. It has to end in the
    // log, with the continuation left out.
    void aStartedTaskThatThrowsEndsInOneDebugLine() {
        QObject screen;
        bool continued = false;
        QTest::ignoreMessage(QtDebugMsg, "test call failed: disk full");
        ScreenCall::start(&screen, callThat(Failure::Plain, 5ms), "test call",
                          [&](int) { continued = true; });
        QTest::qWait(60);
        QVERIFY(!continued);
    }
    // Losing the screen changes only the report: the network failure goes from reported to
    // unreported, while the 401 signs out in both of its rows.
    void aStartedCallReportsItsFailureWhileItsScreenLives_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("screenGone");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("success") << Failure::None << false << false << false;
        QTest::newRow("network failure") << Failure::Network << false << true << false;
        QTest::newRow("network failure, screen gone") << Failure::Network << true << false << false;
        QTest::newRow("401 to the session") << Failure::Unauthorized << false << false << true;
        // Signing out does not need the screen.
        QTest::newRow("401, screen gone") << Failure::Unauthorized << true << false << true;
    }
    void aStartedCallReportsItsFailureWhileItsScreenLives() {
        QFETCH(Failure, failure);
        QFETCH(bool, screenGone);
        QFETCH(bool, reported);
        QFETCH(bool, signedOut);
        auto screen = std::make_unique<ReportingScreen>();
        QSignalSpy failed(screen.get(), &ReportingScreen::failed);
        // Anchored at the start, so the line has to begin with the name given in the options.
        if (failure != Failure::None)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^test call failed: "));
        bool made = false;
        ScreenCall::start(
            screen.get(),
            [&made, failure] {
                made = true;
                return callThat(failure, 20ms);
            },
            options(true));
        // Checked before the event loop turns, so start has to call the maker at once and not at
        // some later point.
        QVERIFY(made);
        if (screenGone) screen.reset();
        // Longer than the 20 ms the call takes, so its outcome is settled before the checks,
        // including those that expect nothing.
        QTest::qWait(80);
        QCOMPARE(sessionProvider().signedIn(), !signedOut);
        // The signal count is read only while the screen lives; for a deleted one, the session
        // check above and the expected debug line remain.
        if (!screenGone) QCOMPARE(failed.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.error_network"));
    }

    void aPlainCallIsCaughtLoggedAndReported_data() {
        QTest::addColumn<int>("throws");  // 0: returns, 1: std::exception, 2: anything else
        QTest::addColumn<QString>("debugLine");
        QTest::newRow("returns") << 0 << QString();
        QTest::newRow("std::exception") << 1 << QStringLiteral("plain call failed: disk full");
        QTest::newRow("anything else") << 2 << QStringLiteral("plain call failed");
    }
    // Covers now(), which runs an ordinary function on the spot and answers true if it returned
    // and false if it threw. The same function is run three times: with a screen and a key,
    // without a screen, and without a key.
    void aPlainCallIsCaughtLoggedAndReported() {
        QFETCH(int, throws);
        QFETCH(QString, debugLine);
        ReportingScreen screen;
        QSignalSpy failed(&screen, &ReportingScreen::failed);
        if (!debugLine.isEmpty()) QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
        const auto call = [throws] {
            if (throws == 1) throw std::runtime_error("disk full");
            // An int has no what() to quote, so its debug line stops after "failed".
            if (throws == 2) throw 7;
        };
        const ScreenCallOptions reporting{.what = "plain call", .toastKey = "common.error_failed"};
        QCOMPARE(ScreenCall::now(&screen, call, reporting), throws == 0);
        QCOMPARE(failed.size(), throws == 0 ? 0 : 1);
        if (throws != 0)
            QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.error_failed"));
        // Without a screen or a key nobody hears of it, and nothing escapes.
        if (!debugLine.isEmpty()) QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
        // An expected message is used up by one log line, so it is set again before each run. Here
        // there is no screen to report to, and the answer still has to be right.
        QCOMPARE(ScreenCall::now(nullptr, call, reporting), throws == 0);
        if (!debugLine.isEmpty()) QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
        QCOMPARE(ScreenCall::now(&screen, call, {.what = "plain call"}), throws == 0);
        // Still the count from the first run: the two later calls added no signal.
        QCOMPARE(failed.size(), throws == 0 ? 0 : 1);
    }
};

// The .moc include below serves both Q_OBJECT classes defined here, ReportingScreen and the test
// itself.
KORVALT_TEST_MAIN(TestScreenCall)

}  // namespace tst_screen_call
#include "tst_screen_call.moc"
