// What the account holder controls on the real server: a password change or
// reset ends the other sessions, idle sessions end, and guessing is bounded
// per address and per account without locking the owner out. Requests come
// from addresses of their own (127.0.0.N), through nginx when the run says so.
#include "support/server_probe.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QTest>

namespace tst_server_sessions {

namespace {

// The LL suffix keeps the product and everything built on it in 64 bits. One day is 86,400,000 ms,
// so from 25 days on a multiple no longer fits a 32-bit int, and the idle tests below go up to 91
// days.
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
// Has to equal the password createUser gives its accounts, since tests sign in with it right after
// calling createUser.
const std::string kPassword = "password123";

// Body for auth/login. The default account is the one guessWrong and signIn always act on, so
// tests that use those helpers must create it first.
Json credentials(const std::string& password, const std::string& email = "ann@example.com") {
    return Json{{"email", email}, {"password", password}};
}

// Maps a test's small number to a distinct loopback address. n = 1 ends in 0.3, n = 249 in 0.251,
// n = 250 in 1.2. The last octet stays within 2 to 251, so 0, 1 and 255 never come up. n must not
// be negative.
QString address(int n) {
    return QStringLiteral("127.0.%1.%2").arg(n / 250).arg(n % 250 + 2);
}

// Seconds from the Retry-After header, or -1 when it is missing or not a plain integer. -1 passes
// an upper bound, so a range check needs a lower bound as well.
int retryAfter(const TestServer::Reply& reply) {
    bool ok = false;
    const int seconds = reply.headers.value("retry-after").toInt(&ok);
    return ok ? seconds : -1;
}

// Empty when the body is not an object or has no token. Tests read an empty result as "no session
// was given".
QString tokenOf(const TestServer::Reply& reply) {
    return reply.json.is_object() && reply.json.contains("token")
               ? QString::fromStdString(reply.json["token"].get<std::string>())
               : QString();
}

// Signs in from a numbered address and returns the new session's token. A wrong password and a
// wait both come back as an empty string, so tests that care about the difference post to
// auth/login themselves and check the status.
QString signIn(TestServer& server, int from, const std::string& password = kPassword) {
    return tokenOf(server.postFrom(address(from), "auth/login", credentials(password)));
}

// `count` wrong passwords from the address, one after the other; false (with
// a warning) at the first that is not refused as a wrong password.
bool guessWrong(TestServer& server, int from, int count = 10) {
    // The default of ten is exactly what an address may get wrong before it waits: the tenth guess
    // is still answered 422 and only the eleventh request gets 429. Message and status are both
    // checked because other refusals use 422 too.
    for (int i = 0; i < count; ++i) {
        const auto reply = server.postFrom(address(from), "auth/login", credentials("wrong-one"));
        if (reply.status != 422 || message(reply.json) != "invalid_credentials") {
            // The caller's QVERIFY would only report that guessWrong returned false, so the guess
            // number, address and reply are printed here.
            qWarning("guess %d from %s: %d %s %s", i + 1, qPrintable(address(from)), reply.status,
                     reply.body.constData(), qPrintable(reply.error));
            return false;
        }
    }
    return true;
}

// A fixed wrong code could by chance be the right one, so the second constant steps in when the
// right code is the first.
std::string wrongCode(const QString& right) {
    return right == "000000" ? "111111" : "000000";
}

}  // namespace

// Each test function starts its own TestServer, so users, sessions and wrong-password counts never
// carry over from one to the next. QTest runs the private slots as tests and calls a slot named
// with _data first to fill the rows its namesake fetches.
class TstServerSessions : public QObject {
    Q_OBJECT

  private slots:
    // The device that changed the password stays; the others are out, and
    // a failed change ends nobody.
    void passwordChangeEndsEveryOtherSession() {
        TestServer server;
        const QString changer = server.createUser("ann@example.com");
        const QString laptop = signIn(server, 1);
        const QString phone = signIn(server, 2);
        QVERIFY(!laptop.isEmpty() && !phone.isEmpty());

        // The failed change must come before the successful one: afterwards the laptop session is
        // gone, and nothing could show that a wrong current password had left it alone.
        const auto wrong = server.post(
            "me/password", Json{{"current_password", "not-it"}, {"password", "new-password"}},
            changer);
        QCOMPARE(wrong.status, 422);
        QCOMPARE(server.get("me", laptop).status, 200);

        const auto changed = server.post(
            "me/password", Json{{"current_password", kPassword}, {"password", "new-password"}},
            changer);
        QCOMPARE(changed.status, 200);
        // A read and a sync are both tried, so a check present on only one of the routes would
        // show up.
        for (const QString& token : {laptop, phone}) {
            const auto refused = server.get("me", token);
            QCOMPARE(refused.status, 401);
            QCOMPARE(message(refused.json), "unauthenticated");
            QCOMPARE(server.post("sync", Json{{"last_pulled_ms", 0}}, token).status, 401);
        }
        QCOMPARE(server.get("me", changer).status, 200);
        // The address is a new one with no guesses against it, so 422 here means the old password
        // is wrong and not that the address is waiting.
        QCOMPARE(server.postFrom(address(3), "auth/login", credentials(kPassword)).status, 422);
        QVERIFY(!signIn(server, 3, "new-password").isEmpty());
    }

    // Unlike a password change, a reset is sent without a session, so there is none to spare: the
    // one from createUser and the one from signIn both end. The reset's own reply carries the
    // token of a new session.
    void passwordResetEndsEverySession() {
        TestServer server;
        const QString first = server.createUser("ann@example.com");
        const QString second = signIn(server, 1);
        QCOMPARE(server.post("auth/forgot", Json{{"email", "ann@example.com"}}).status, 200);
        // The code is looked up only after auth/forgot has answered, because that request is what
        // issues it.
        const auto reset =
            server.post("auth/reset",
                        Json{{"email", "ann@example.com"},
                             {"code", server.latestCode("ann@example.com", "reset").toStdString()},
                             {"password", "new-password"}});
        QCOMPARE(reset.status, 200);
        QCOMPARE(server.get("me", first).status, 401);
        QCOMPARE(server.get("me", second).status, 401);
        QCOMPARE(server.get("me", tokenOf(reset)).status, 200);
    }

    // The last use is moved back in the database, as months passing would.
    void idleSessionsEnd_data() {
        QTest::addColumn<QStringList>("flags");
        // How long ago the session was used; -1 stands for a mark of 0, the epoch itself.
        // markMoves only matters for rows that expect 200.
        QTest::addColumn<qint64>("lastUsedAgoMs");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("markMoves");
        QTest::newRow("used ten minutes ago") << QStringList() << 10 * 60 * 1000LL << 200 << false;
        QTest::newRow("used yesterday") << QStringList() << kDayMs << 200 << true;
        // This row and the next bracket the default limit: 89 days passes and 91 days does not.
        // The 7-day rows do the same for the flag with 6 and 8 days.
        QTest::newRow("used 89 days ago") << QStringList() << 89 * kDayMs << 200 << true;
        QTest::newRow("unused for 91 days") << QStringList() << 91 * kDayMs << 401 << false;
        QTest::newRow("last used in 1970") << QStringList() << -1LL << 401 << false;
        QTest::newRow("a 7-day limit, used 8 days ago")
            << QStringList{"--session-idle-days", "7"} << 8 * kDayMs << 401 << false;
        QTest::newRow("a 7-day limit, used 6 days ago")
            << QStringList{"--session-idle-days", "7"} << 6 * kDayMs << 200 << true;
    }
    void idleSessionsEnd() {
        QFETCH(QStringList, flags);
        QFETCH(qint64, lastUsedAgoMs);
        QFETCH(int, status);
        QFETCH(bool, markMoves);
        TestServer server(flags);
        const QString token = server.createUser("ann@example.com");
        const QString other = server.createUser("bob@example.com");
        // Worked out against the current clock, so "used yesterday" becomes now - 86,400,000. The
        // value is kept because the ten-minute row later compares it exactly.
        const qint64 mark =
            lastUsedAgoMs < 0 ? 0 : QDateTime::currentMSecsSinceEpoch() - lastUsedAgoMs;
        // Limits the update to one account; the second user's session stays fresh and serves as
        // the control at the end.
        const QString ann = "user_id = (SELECT id FROM users WHERE email = 'ann@example.com')";
        // For the 1970 row the creation time is set to 0 as well, so the server cannot fall back
        // on a recent created_ms and keep the session.
        QVERIFY(server.sql(QStringLiteral("UPDATE tokens SET used_ms = %1%2 WHERE %3")
                               .arg(mark)
                               .arg(lastUsedAgoMs < 0 ? ", created_ms = 0" : "")
                               .arg(ann)));

        // This request is what ends the idle session or moves its mark, so the table must be read
        // after it and not before.
        QCOMPARE(server.get("me", token).status, status);
        const auto stored = server.sql("SELECT used_ms FROM tokens WHERE " + ann);
        QVERIFY(stored);
        if (status == 401) {
            QVERIFY(stored->isEmpty());  // the session is gone for good
            // A second try shows that the first refusal did not refresh the session.
            QCOMPARE(server.get("me", token).status, 401);
        } else if (markMoves) {
            // The old mark was at least six days back, or one day in the "yesterday" row, so a
            // value within the last minute can only come from the request above.
            QVERIFY(stored->toLongLong() > QDateTime::currentMSecsSinceEpoch() - 60'000);
        } else {
            QCOMPARE(stored->toLongLong(), mark);  // no write for every request
        }
        QCOMPARE(server.get("me", other).status, 200);
    }

    // A database from before sessions had a last-use mark: the upgrade keeps
    // every session, even one made in 1970, and counts its idle time from
    // the upgrade on.
    void anOlderDatabaseKeepsItsSessions() {
        // The current database is turned back into an older one by removing the version 2 record,
        // the table and the column. All three have to go before the restart, which then runs the
        // upgrade on it.
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        // With created_ms at 0, an upgrade that copied the creation time into used_ms would leave
        // the session idle since 1970, and the request after the restart would get 401.
        QVERIFY(server.sql("UPDATE tokens SET created_ms = 0"));
        QVERIFY(server.sql("DELETE FROM schema_version WHERE version = 2"));
        QVERIFY(server.sql("DROP TABLE sign_in_waits"));
        QVERIFY(server.sql("ALTER TABLE tokens DROP COLUMN used_ms"));
        // Taken before the restart, so that a mark set during the upgrade cannot be earlier than
        // this, apart from the second of slack allowed below.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(server.restart());

        QCOMPARE(server.get("me", token).status, 200);
        const auto mark = server.sql("SELECT created_ms, used_ms FROM tokens");
        QVERIFY(mark);
        // The row comes back as one string with its columns joined by '|'. value() yields an empty
        // string for a missing column, which converts to 0 and fails the time check instead of
        // reading out of range.
        const QStringList columns = mark->split('|');
        QCOMPARE(columns.value(0), QStringLiteral("0"));
        QVERIFY(columns.value(1).toLongLong() >= before - 1000);
        QCOMPARE(server.sql("SELECT MAX(version) FROM schema_version").value_or(QString()),
                 QStringLiteral("2"));
        // The new table works: a burst from one address waits.
        QVERIFY(guessWrong(server, 1));
        // The right password is used on purpose: a 200 would mean the ten guesses had not been
        // stored as a wait.
        QCOMPARE(server.postFrom(address(1), "auth/login", credentials(kPassword)).status, 429);
    }

    // The first burst from an address waits, the next waits longer; other
    // addresses of the same account are not held up, and after the wait the
    // right password signs in.
    void anAddressThatGuessesWaitsAndOnlyItWaits() {
        // A first wait of 2 seconds keeps the real sleeps below short. The expected waits are 2,
        // then 4, then 2 again after a sign-in.
        TestServer server({"--sign-in-wait-seconds", "2"});
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        QVERIFY(guessWrong(server, 1));
        // The right password is refused as well, so a held address learns nothing from trying it.
        const auto held = server.postFrom(address(1), "auth/login", credentials(kPassword));
        QCOMPARE(held.status, 429);
        QCOMPARE(message(held.json), "too_many_requests");
        QCOMPARE(retryAfter(held), 2);
        QVERIFY(!signIn(server, 2).isEmpty());

        // Just over the 2-second wait. The address then gets ten more guesses, not one, before it
        // is held again.
        QTest::qWait(2100);
        QVERIFY(guessWrong(server, 1));
        const auto longer = server.postFrom(address(1), "auth/login", credentials("wrong-one"));
        QCOMPARE(longer.status, 429);
        QCOMPARE(retryAfter(longer), 4);
        QVERIFY(!signIn(server, 3).isEmpty());

        // Just over the 4 seconds announced above; with a shorter pause the sign-in would still
        // meet the wait.
        QTest::qWait(4100);
        QVERIFY(!signIn(server, 1).isEmpty());
        // Signing in starts the address afresh: ten more before a wait.
        QVERIFY(guessWrong(server, 1));
        // A wait of 2 and not 8 shows that signing in cleared the growing wait along with the
        // count of guesses.
        QCOMPARE(retryAfter(server.postFrom(address(1), "auth/login", credentials("wrong-one"))),
                 2);
    }

    // As deployed: the wait is one the app's 90-second notice covers.
    void theWaitIsAtMostWhatTheAppAnnounces() {
        // No wait flag is passed, so the server's default is what gets measured.
        TestServer server;
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        QVERIFY(guessWrong(server, 1));
        const auto held = server.postFrom(address(1), "auth/login", credentials(kPassword));
        QCOMPARE(held.status, 429);
        // Needed beside the upper bound: a missing header gives -1, which would pass "at most 90".
        QVERIFY(retryAfter(held) >= 1);
        QVERIFY(retryAfter(held) <= 90);
    }

    // A client cannot pass for many by naming addresses in X-Forwarded-For:
    // only a trusted proxy's word counts, and nginx's is the last entry.
    void aForgedForwardedForIsNoFreshAddress() {
        TestServer server;
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        for (int i = 0; i < 10; ++i) {
            // Both headers name a new address on each request. If either were believed, the ten
            // guesses would look like ten addresses with one guess each, and the request after the
            // loop would not be held.
            const QByteArray forged = "X-Forwarded-For: 10.0.0." + QByteArray::number(i + 1);
            QCOMPARE(server
                         .postFrom(address(1), "auth/login", credentials("wrong-one"), {},
                                   {forged, "X-Real-IP: 10.1.0." + QByteArray::number(i + 1)})
                         .status,
                     422);
        }
        const auto held = server.postFrom(address(1), "auth/login", credentials(kPassword), {},
                                          {"X-Forwarded-For: 10.9.9.9"});
        QCOMPARE(held.status, 429);
    }

    // Thirty addresses guessing once each leave the owner able to sign in.
    void guessesFromManyAddressesDoNotLockTheOwnerOut() {
        TestServer server;
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        // Thirty is well past the ten that hold a single address but below the hundred that hold
        // the account, so neither limit may stop the owner, who comes from an unused address.
        for (int i = 0; i < 30; ++i) QVERIFY(guessWrong(server, 10 + i, 1));
        QVERIFY(!signIn(server, 1).isEmpty());
    }

    // Past 100 wrong passwords in a day, every address waits for the window;
    // its end, or a reset that proves the e-mail address, lets the owner in.
    void anAccountTakesAtMostAHundredWrongPasswordsADay_data() {
        QTest::addColumn<bool>("byReset");
        QTest::newRow("the window ends") << false;
        QTest::newRow("the owner resets the password") << true;
    }
    void anAccountTakesAtMostAHundredWrongPasswordsADay() {
        QFETCH(bool, byReset);
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        QVERIFY(!server.createUser("bob@example.com").isEmpty());
        // Numbers 10 to 109, one guess each: every address stays far below its own limit, and only
        // the account's count reaches 100.
        for (int i = 0; i < 100; ++i) QVERIFY(guessWrong(server, 10 + i, 1));
        // None of these three has guessed before, so the refusal can only come from the account's
        // count. The password is right each time.
        for (const int from : {110, 111, 1}) {
            const auto refused =
                server.postFrom(address(from), "auth/login", credentials(kPassword));
            QCOMPARE(refused.status, 429);
            QCOMPARE(message(refused.json), "too_many_requests");
            // More than 90 seconds tells this wait from an address's own, which the earlier test
            // keeps to 90 at most.
            QVERIFY(retryAfter(refused) > 90);  // the honest wait: the day's window
            QVERIFY(retryAfter(refused) <= 24 * 60 * 60);
        }
        // Another account and the signed-in session are untouched.
        QCOMPARE(
            server.postFrom(address(1), "auth/login", credentials(kPassword, "bob@example.com"))
                .status,
            200);
        // The limit applies to signing in only; a session opened earlier goes on working.
        QCOMPARE(server.get("me", token).status, 200);

        std::string password = kPassword;
        if (byReset) {
            password = "new-password";
            QCOMPARE(server.post("auth/forgot", Json{{"email", "ann@example.com"}}).status, 200);
            QCOMPARE(server
                         .post("auth/reset",
                               Json{{"email", "ann@example.com"},
                                    {"code",
                                     server.latestCode("ann@example.com", "reset").toStdString()},
                                    {"password", password}})
                         .status,
                     200);
        } else {
            // Moves every recorded attempt back a full day. They were made moments ago, so at
            // exactly 24 hours earlier they fall just outside the window.
            QVERIFY(server.sql(
                QStringLiteral("UPDATE sign_in_attempts SET at_ms = at_ms - %1").arg(kDayMs)));
        }
        // Another unused address, so both rows end on the same question: whether the account's
        // hold is gone.
        QVERIFY(!signIn(server, 112, password).isEmpty());
    }

    // Wrong codes count against their own purpose, never against the
    // password: ten of them leave a right sign-in possible.
    void wrongCodesDoNotStopASignIn_data() {
        // The purpose selects the setup, the endpoint that takes the wrong codes, and the kind of
        // code asked of latestCode.
        QTest::addColumn<QString>("purpose");
        QTest::newRow("second-factor codes") << "login";
        QTest::newRow("reset codes") << "reset";
        QTest::newRow("e-mail codes") << "verify";
    }
    void wrongCodesDoNotStopASignIn() {
        QFETCH(QString, purpose);
        TestServer server;
        const std::string email = "ann@example.com";
        // The e-mail row registers through the API, so that the account still has a verification
        // code open; the other rows start from a createUser account.
        if (purpose == "verify") {
            QCOMPARE(server
                         .post("auth/register", Json{{"first_name", "Ann"},
                                                     {"last_name", "Lee"},
                                                     {"mobile", "09120000001"},
                                                     {"email", email},
                                                     {"password", kPassword}})
                         .status,
                     201);
        } else {
            const QString token = server.createUser("ann@example.com");
            if (purpose == "login")
                QCOMPARE(server
                             .post("me/two-factor",
                                   Json{{"enabled", true}, {"password", kPassword}}, token)
                             .status,
                         200);
            else
                QCOMPARE(server.post("auth/forgot", Json{{"email", email}}).status, 200);
        }
        const std::string bad = wrongCode(server.latestCode("ann@example.com", purpose));
        // Ten is the count that would hold this address if wrong codes were added to wrong
        // passwords. They come from address(1), the same one the final sign-in uses, so a shared
        // count would show there.
        for (int i = 0; i < 10; ++i) {
            TestServer::Reply reply;
            if (purpose == "login")
                reply =
                    server.postFrom(address(1), "auth/login/verify",
                                    Json{{"email", email}, {"password", kPassword}, {"code", bad}});
            else if (purpose == "reset")
                reply = server.postFrom(
                    address(1), "auth/reset",
                    Json{{"email", email}, {"code", bad}, {"password", "new-password"}});
            else
                reply = server.postFrom(address(1), "auth/verify",
                                        Json{{"email", email}, {"code", bad}});
            // The tenth wrong code must still be answered as a wrong code and not with 429.
            QCOMPARE(reply.status, 422);
            QCOMPARE(message(reply.json), "invalid_code");
        }
        // The address has to be verified before the sign-in below can be expected to return 200.
        // Resending after ten misses also shows that a new code is still issued and accepted.
        if (purpose == "verify") {
            QCOMPARE(server.postFrom(address(1), "auth/resend", Json{{"email", email}}).status,
                     200);
            QCOMPARE(
                server
                    .postFrom(address(1), "auth/verify",
                              Json{{"email", email},
                                   {"code",
                                    server.latestCode("ann@example.com", "verify").toStdString()}})
                    .status,
                200);
        }
        const auto login = server.postFrom(address(1), "auth/login", credentials(kPassword));
        if (purpose != "login") {
            QCOMPARE(login.status, 200);
            return;
        }
        // With two-factor on, a right password earns a request for a code and not a token. That is
        // enough to show the password was accepted; the code is read only after this answer.
        QCOMPARE(message(login.json), "two_factor_required");
        const auto verified = server.postFrom(
            address(1), "auth/login/verify",
            Json{{"email", email},
                 {"password", kPassword},
                 {"code", server.latestCode("ann@example.com", "login").toStdString()}});
        QCOMPARE(verified.status, 200);
    }

    // Two clients at once: a burst of wrong passwords in parallel from one
    // address counts exactly and holds up nobody else.
    void aParallelBurstHoldsOnlyItsAddress() {
        // Several worker threads are needed for the guesses to overlap; handled one at a time,
        // they would not test the counting.
        TestServer server({"--threads", "8", "--pwhash-mem", "16777216"});
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        std::vector<std::pair<QString, Json>> calls(30, {"auth/login", credentials("wrong-one")});
        const auto statuses = inParallel(server, calls);
        // Exact numbers, not bounds: if two requests could both read a count of 9 before either
        // was recorded, more than ten would get 422. The other 20 of the 30 must be refused
        // without a password verdict.
        QCOMPARE(countOf(statuses, 422), 10);
        QCOMPARE(countOf(statuses, 429), 20);
        QVERIFY(!signIn(server, 1).isEmpty());
    }

    // Ticket images take room of the account's storage like task files, and
    // are refused with the same error when it is full.
    void ticketImagesCountAgainstTheStorageQuota() {
        // The limit is tiny so that a few images fill it. Running total: 2000 for a task file,
        // 2900 with a ticket image, 3000 with a reply image.
        TestServer server({"--storage-limit-bytes", "3000"});
        const QString token = server.createUser("ann@example.com");
        // n gives each file its own uuid, while all of them share one owner uuid.
        auto taskFile = [&](int n, int size) {
            return server.upload("attachments",
                                 {{"uuid", QByteArray::fromStdString(uuidFor(n)), {}},
                                  {"owner_uuid", QByteArray::fromStdString(uuidFor(100)), {}},
                                  {"file", png(size), "a.png"}},
                                 token);
        };
        auto ticketWith = [&](int size) {
            QList<TestServer::FormPart> form = ticketForm();
            form.append({"images[0]", png(size), "shot.png"});
            return server.upload("tickets", form, token);
        };
        QCOMPARE(taskFile(1, 2000).status, 201);
        // 2000 + 1500 = 3500 is over the 3000 limit. This reply is kept as the model that the
        // ticket's refusal must match.
        const auto full = taskFile(2, 1500);
        QCOMPARE(full.status, 422);
        QCOMPARE(message(full.json), "storage_limit");

        const auto refused = ticketWith(1500);
        QCOMPARE(refused.status, full.status);
        // The whole body is compared, so a client can handle a full storage the same way for both
        // kinds of upload.
        QCOMPARE(refused.json, full.json);
        // A refused image must not leave a ticket without it behind.
        QVERIFY(server.get("tickets", token).json["tickets"].empty());

        const auto created = ticketWith(900);
        QCOMPARE(created.status, 201);
        // 2000 + 900: the refused uploads added nothing, and the ticket image shows up in the same
        // total as the task file.
        QCOMPARE(server.get("attachments", token).json["used"], 2900);
        // 2900 + 200 = 3100, so ticket images also use up the room left for task files.
        QCOMPARE(message(taskFile(3, 200).json), "storage_limit");
        const QString id = QString::number(created.json["ticket"]["id"].get<int>());
        QList<TestServer::FormPart> reply{{"body", "More", {}}, {"images[0]", png(200), "b.png"}};
        const auto replyRefused = server.upload("tickets/" + id + "/messages", reply, token);
        QCOMPARE(replyRefused.status, 422);
        QCOMPARE(message(replyRefused.json), "storage_limit");
        // Replaces the image part, index 1 of the form. 2900 + 100 lands exactly on 3000, which is
        // accepted: the limit itself is still allowed.
        reply[1].data = png(100);
        QCOMPARE(server.upload("tickets/" + id + "/messages", reply, token).status, 201);
        QCOMPARE(server.get("attachments", token).json["used"], 3000);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc file included at the end is required and must
// stay below the class definition.
KORVALT_TEST_MAIN(TstServerSessions)

}  // namespace tst_server_sessions
#include "tst_server_sessions.moc"
