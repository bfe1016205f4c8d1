// A randomized model of three installations of one account doing random
// saves, deletes, undos and syncs against the real server, their clocks hours
// apart, with syncs held by the network across a sign-out and sign-in, slow
// sign-outs with syncs asked for while they wait, and late replies. At the
// end every store equals the server, and for every record a write with the
// greatest stamp is what everybody holds (of equal stamps, the one the server
// took first). A failure prints its seed; set KORVALT_MODEL_SEED to replay one.
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"

#include "support/test_main.h"
#include "support/test_uuid.h"
#include "sync_device.h"

#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <random>

namespace tst_sync_model {

namespace {

// The writes of one record with the greatest stamp so far.
QCoro::Task<void> syncInto(bool *result) {
    *result = co_await syncEngineProvider().sync();
}

struct Write {
    std::int64_t stamp = 0;
    std::vector<RecordState> states;
};

}  // namespace

class TestSyncModel : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();
    void randomEditsConverge_data();
    void randomEditsConverge();

  private:
    std::unique_ptr<TestServer> m_server;
    int m_accounts = 0;
};

void TestSyncModel::initTestCase() {
    // Small pages so that pulls take several passes.
    m_server = std::make_unique<TestServer>(QStringList{"--page-size", "3"});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->log()));
    qputenv("KORVALT_API_URL", m_server->baseUrl().toUtf8());
}

void TestSyncModel::cleanup() {
    DeviceClock::setSourceForTesting({});
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    TrustedClock::resetForTesting();
}

void TestSyncModel::randomEditsConverge_data() {
    QTest::addColumn<quint32>("seed");
    const QByteArray fromEnv = qgetenv("KORVALT_MODEL_SEED");
    if (!fromEnv.isEmpty()) {
        QTest::newRow("from KORVALT_MODEL_SEED") << quint32(fromEnv.toUInt());
        return;
    }
    for (quint32 seed : {11u, 2024u, 90210u}) QTest::addRow("seed %u", seed) << seed;
}

void TestSyncModel::randomEditsConverge() {
    QFETCH(quint32, seed);
    const QString seedText = QString("seed %1 (replay with KORVALT_MODEL_SEED=%1)").arg(seed);
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) {
        return int(std::uniform_int_distribution<int>(0, n - 1)(rng));
    };

    const QString email = QString("model%1@example.com").arg(++m_accounts);
    const QString token = m_server->createUser(email);
    QVERIFY(!token.isEmpty());

    constexpr qint64 kHour = 3'600'000;
    const qint64 offsets[] = {3 * kHour, 0, -2 * kHour};
    std::vector<std::shared_ptr<FaultyTransport>> networks;
    std::vector<std::shared_ptr<GatedTransport>> gates;
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < 3; ++i) {
        networks.push_back(std::make_shared<FaultyTransport>());
        gates.push_back(std::make_shared<GatedTransport>(networks.back()));
        devices.push_back(std::make_unique<Device>(gates.back()));
        devices.back()->clockOffsetMs = offsets[i];
        devices.back()->activate();
        waitForTask(sessionProvider().login(email, "password123"));
        QVERIFY(sessionProvider().signedIn());
    }

    // Every write any device made, per record: the greatest stamp must win.
    std::map<QString, Write> newest;
    const auto noteWrite = [&newest](const QString& uuid) {
        const auto r = LocalStore::record("notes", uuid);
        if (!r) return;
        Write& w = newest[uuid];
        const RecordState state{r->payload, r->updatedMs, r->deleted};
        if (r->updatedMs > w.stamp)
            w = {r->updatedMs, {state}};
        else if (r->updatedMs == w.stamp)
            w.states.push_back(state);
    };

    int current = -1;
    QStringList log;
    for (int step = 0; step < 60; ++step) {
        const int d = pick(3);
        if (d != current) {
            devices[std::size_t(d)]->activate();
            current = d;
        }
        // Stamps are whole milliseconds of one clock: let it move on.
        QTest::qWait(2);
        const QString uuid = uuidOf(pick(8));
        auto& repo = notesRepoProvider();
        const auto stored = LocalStore::record("notes", uuid);
        switch (pick(6)) {
            case 0:
            case 1: {
                NoteItem n = repo.byUuid(uuid).value_or(NoteItem{});
                n.uuid = uuid;
                n.title = QString("d%1 s%2").arg(d).arg(step);
                repo.save(n);
                log << QString("%1: d%2 save %3").arg(step).arg(d).arg(uuid.right(2));
                noteWrite(uuid);
                break;
            }
            case 2:
                if (stored && !stored->deleted) {
                    repo.remove(uuid);
                    log << QString("%1: d%2 delete %3").arg(step).arg(d).arg(uuid.right(2));
                    noteWrite(uuid);
                } else if (stored) {
                    // Undo: the deleted record saved again as it was.
                    repo.save(NoteItem::fromMap(stored->payload));
                    log << QString("%1: d%2 undo %3").arg(step).arg(d).arg(uuid.right(2));
                    noteWrite(uuid);
                }
                break;
            case 3:
                QVERIFY2(waitForTask(syncEngineProvider().sync()), qPrintable(seedText));
                log << QString("%1: d%2 sync").arg(step).arg(d);
                break;
            case 4: {
                // A sync held by the network while the user signs out and in
                // again and edits; the old token's reply (401) comes last.
                // Only with nothing waiting: a sign-out drops unsent edits.
                QVERIFY2(waitForTask(syncEngineProvider().sync()), qPrintable(seedText));
                if (LocalStore::syncCounts() != 0) break;
                FaultyTransport& net = *networks[std::size_t(d)];
                net.fault = FaultyTransport::Fault::HoldRequest;
                bool heldResult = true;
                auto held = syncInto(&heldResult);
                QTRY_COMPARE(net.holding, 1);
                net.fault = FaultyTransport::Fault::None;
                waitForTask(sessionProvider().logout());
                waitForTask(sessionProvider().login(email, "password123"));
                NoteItem n = NoteItem{};
                n.uuid = uuid;
                n.title = QString("d%1 s%2 after sign-in").arg(d).arg(step);
                notesRepoProvider().save(n);
                noteWrite(uuid);
                net.release();
                waitForTask(std::move(held));
                QTRY_COMPARE(net.holding, 0);
                net.rearm();
                QVERIFY2(!heldResult, qPrintable(seedText));
                QVERIFY2(sessionProvider().signedIn(), qPrintable(seedText + ": signed out"));
                QVERIFY2(LocalStore::record("notes", uuid)->dirty, qPrintable(seedText));
                log << QString("%1: d%2 held sync, sign-out, sign-in, save %3")
                           .arg(step)
                           .arg(d)
                           .arg(uuid.right(2));
                break;
            }
            default: {
                // A slow sign-out: the server's answer takes 100-1,200 ms, and
                // syncs and a profile refresh are asked for while it waits. A
                // sync from before it may answer late, after the next sign-in.
                QVERIFY2(waitForTask(syncEngineProvider().sync()), qPrintable(seedText));
                if (LocalStore::syncCounts() != 0) break;
                using When = GatedTransport::When;
                GatedTransport& gate = *gates[std::size_t(d)];
                const bool lateReply = pick(2) == 0;
                const bool serverHearsFirst = pick(2) == 0;
                const int waitMs = 100 + pick(1101);
                gate.hold("sync", lateReply ? When::AfterReply : When::BeforeSending);
                bool lateResult = false;
                std::optional<QCoro::Task<void>> late;
                if (lateReply) {
                    lateResult = true;
                    late = syncInto(&lateResult);
                    QTRY_COMPARE(gate.holding("sync"), 1);
                }
                gate.hold("auth/logout", serverHearsFirst ? When::AfterReply : When::BeforeSending,
                          std::chrono::milliseconds(waitMs));
                auto signingOut = sessionProvider().logout();
                bool insideResult = true;
                auto inside = syncInto(&insideResult);
                auto profile = sessionProvider().refreshProfile();
                QTimer::singleShot(pick(100), [] { syncEngineProvider().requestSync(); });
                waitForTask(std::move(signingOut));
                waitForTask(std::move(profile));
                gate.release("auth/logout");
                QVERIFY2(!sessionProvider().signedIn(), qPrintable(seedText));

                waitForTask(sessionProvider().login(email, "password123"));
                NoteItem n = NoteItem{};
                n.uuid = uuid;
                n.title = QString("d%1 s%2 after a slow sign-out").arg(d).arg(step);
                notesRepoProvider().save(n);
                noteWrite(uuid);
                gate.release("sync");
                waitForTask(std::move(inside));
                if (late) waitForTask(std::move(*late));
                QTRY_COMPARE(gate.holding("sync"), 0);
                QVERIFY2(!insideResult, qPrintable(seedText + ": a sync ran in the sign-out"));
                QVERIFY2(!lateResult, qPrintable(seedText));
                QVERIFY2(sessionProvider().signedIn(), qPrintable(seedText + ": signed out"));
                QVERIFY2(LocalStore::record("notes", uuid)->dirty, qPrintable(seedText));
                log << QString("%1: d%2 slow sign-out (%3 ms%4%5), sign-in, save %6")
                           .arg(step)
                           .arg(d)
                           .arg(waitMs)
                           .arg(serverHearsFirst ? ", server first" : "")
                           .arg(lateReply ? ", late reply" : "")
                           .arg(uuid.right(2));
                break;
            }
        }
    }

    // Two rounds: the first pushes everything, the second brings it all back.
    for (int round = 0; round < 2; ++round) {
        for (int d = 0; d < 3; ++d) {
            devices[std::size_t(d)]->activate();
            QVERIFY2(waitForTask(syncEngineProvider().sync()), qPrintable(seedText));
        }
    }

    const StoreDump server = dumpServer(*m_server, token);
    for (const auto& [uuid, write] : newest) {
        const auto it = server.find({QStringLiteral("notes"), uuid});
        QVERIFY2(it != server.end(), qPrintable(seedText + ": the server lost " + uuid));
        const bool kept =
            std::find(write.states.begin(), write.states.end(), it->second) != write.states.end();
        QVERIFY2(kept, qPrintable(seedText + ": the newest write of " + uuid + " was lost\n" +
                                  log.join('\n')));
    }
    for (int d = 0; d < 3; ++d) {
        devices[std::size_t(d)]->activate();
        int dirty = -1;
        const StoreDump local = dumpStore(&dirty);
        QVERIFY2(dirty == 0, qPrintable(seedText));
        QVERIFY2(
            local == server,
            qPrintable(seedText + QString(": device %1 differs\nlocal:\n").arg(d) +
                       describe(local) + "\nserver:\n" + describe(server) + "\n" + log.join('\n')));
    }
}

KORVALT_TEST_GUILESS_MAIN(TestSyncModel)

}  // namespace tst_sync_model
#include "tst_sync_model.moc"
