// The real server started on a database an earlier server left, SQLite or
// PostgreSQL (tests/data/server): its accounts, sessions, records and tickets
// serve on as they were.
#include "support/test_main.h"
#include "support/test_server.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

namespace tst_server_upgrade {

class TstServerUpgrade : public QObject {
    Q_OBJECT

  private slots:
    // Given the first version's database in place of a new one, when the
    // server starts on it, then a session from then is still signed in, a
    // disabled account stays refused, and every record pulls as it was
    // stored; a push goes on from the stored change numbers.
    void aDatabaseFromBeforeServesOn() {
        TestServer server;
        QVERIFY(server.isRunning());
        const bool postgres = !server.databaseUrl().isEmpty();
        QFile dump(QStringLiteral(KORVALT_TEST_DATA_DIR "/server/") +
                   (postgres ? "postgres-schema-v1.sql" : "sqlite-schema-v1.sql"));
        QVERIFY(dump.open(QIODevice::ReadOnly));

        // What the server made goes; the old database takes its place.
        QString made = QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public;");
        if (!postgres) {
            const auto tables = server.sql(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
            QVERIFY(tables);
            made.clear();
            for (const QString& table : tables->split('\n')) made += "DROP TABLE " + table + ";";
        }
        QVERIFY(server.sql(made));
        // A line break first: sqlite3 takes an argument starting "--" for an option.
        QVERIFY(server.sql('\n' + QString::fromUtf8(dump.readAll())));
        QVERIFY(server.restart());

        // The sessions' tokens are the SHA-256 of "test" and "test2".
        const auto ann = server.get("me", "test");
        QCOMPARE(ann.status, 200);
        QCOMPARE(ann.json["user"]["email"], "ann@example.com");
        const auto sara = server.get("me", "test2");
        QCOMPARE(sara.status, 403);
        QCOMPARE(sara.json["message"], "account_disabled");

        const auto pulled = server.post("sync", Json{{"last_pulled_ms", 0}}, "test");
        QCOMPARE(pulled.status, 200);
        QVERIFY2(
            pulled.body.contains("\"payload\":{\"title\":\"Logo "
                                 "\\\"v2\\\"\",\"notes\":\"line\\nbreak\",\"amount\":1250000}"),
            pulled.body.constData());
        QVERIFY(pulled.body.contains("\"payload\":{\"name\":\"کارفرما ✓ 𝄞\"}"));
        QVERIFY(!pulled.body.contains("other account"));

        const Json record = {{"uuid", "4f5d0e7c-8a51-4bc2-9e99-4d5e6f708192"},
                             {"payload", {{"title", "after the upgrade"}}},
                             {"updated_ms", 1800000000000},
                             {"deleted", false}};
        const auto pushed = server.post(
            "sync", Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", {record}}}}}, "test");
        QCOMPARE(pushed.status, 200);
        QCOMPARE(server
                     .sql("SELECT COUNT(*) FROM records WHERE user_id = 1 AND seq > 3 AND uuid = "
                          "'4f5d0e7c-8a51-4bc2-9e99-4d5e6f708192'")
                     .value_or(QString()),
                 "1");
        const auto again = server.post("sync", Json{{"last_pulled_ms", 0}}, "test");
        QVERIFY(again.body.contains("after the upgrade") && again.body.contains("Logo"));
        QCOMPARE(server.sql("SELECT MAX(version) FROM schema_version").value_or(QString()), "2");
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerUpgrade)

}  // namespace tst_server_upgrade
#include "tst_server_upgrade.moc"
