/*
 * Fills temporary stores with made-up records and starts this executable again as a child process
 * that can open them. In the parent, seeded() makes a store or finds the one already made,
 * keychainText() writes its keychain out as JSON, and runSelf() launches the child and collects
 * its output. In the child, nameApp() and configureStore() set up the app on the directory and
 * keychain text it is given. The keychain has to travel as text because it exists only in the
 * parent's memory. The clock and memory helpers read figures of the calling process or the system.
 */
#pragma once

// The stores the app's start and walk benchmarks launch it on, and the
// launch: this program run again as the app, signed in under an in-memory
// keychain that holds the store's key.
#include "core/db/box.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/models/models.h"
#include "support/fake_http_transport.h"
#include "support/fake_secure_storage.h"
#include "support/wait_for.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Passed to posix_spawn() so that the child gets this process's environment.
extern char **environ;

namespace bench {

// On Linux this clock is the same for all processes and does not jump when the time of day is set,
// so a reading taken before a launch can be compared with one taken in the child.
inline double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Adds up the processor time of all threads of this process: waiting does not count, and several
// busy threads can make it run faster than the wall clock.
inline double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The number is padded to the twelve digits of the last group, so 42 ends in 000000000042. A
// record can thus be linked to by its number alone, as seed() does with clients.
inline QString seededUuid(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------
// The stores: an active freelancer's years. Of every 100 records 40 are time
// entries, 30 tasks, 9 payments, 7 invoices, 7 ledger entries, 4 notes, 2
// expenses and 1 milestone; 30 clients and 120 projects come on top.

struct Seeded {
    // The directory is deleted with this object, so it must outlive the processes started on it.
    QTemporaryDir dir;
    std::shared_ptr<FakeSecureStorage> keychain = std::make_shared<FakeSecureStorage>();
    // The size of the encoded records handed to putAll(), not of the files on disk.
    qint64 payloadBytes = 0;
};

// Counts back from the clock, so the dates move with the day of the run although the seed is
// fixed. The product fits 32 bits for up to 49,710 days.
inline QDateTime daysAgo(QRandomGenerator& random, int days) {
    return QDateTime::currentDateTime().addSecs(-qint64(random.bounded(quint32(days) * 86'400u)));
}

// Opens a new store in this process, gathers the records by collection, writes each box in one
// batch and shuts the store down again. With 0 records it writes the settings alone, for a start
// on an empty account.
inline std::unique_ptr<Seeded> seed(int records) {
    auto s = std::make_unique<Seeded>();
    LocalStore::configure(s->dir.path(), s->keychain);
    waitForTask(LocalStore::init());
    QRandomGenerator random(43);
    std::map<QString, std::vector<Json>> boxes;
    // One count runs through all kinds of records. Clients must come first: they take 1 to 30, and
    // the client links below are worked out from those numbers.
    int next = 1;
    const int clients = records ? 30 : 0;
    const int projects = records ? 120 : 0;
    for (int n = 0; n < clients; ++n) {
        Client c{seededUuid(next++),
                 QStringLiteral("Client %1").arg(n),
                 QStringLiteral("Studio"),
                 QStringLiteral("0912000%1").arg(n, 4, 10, QLatin1Char('0')),
                 QStringLiteral("c%1@example.com").arg(n),
                 QStringLiteral("Prefers e-mail")};
        boxes["clients"].push_back(c.toMap());
    }
    std::vector<QString> projectUuids;
    for (int n = 0; n < projects; ++n) {
        Project p;
        p.uuid = seededUuid(next++);
        p.title = QStringLiteral("طراحی سایت %1").arg(n);
        // Project 31 gets number 1 + 31 % 30 = 2, the uuid of "Client 1".
        p.clientUuid = seededUuid(1 + n % clients);
        p.description = QStringLiteral("A project with a short description");
        p.status = n % 4 == 0 ? ProjectStatus::done : ProjectStatus::active;
        p.budgetType = BudgetType(n % 3);
        p.budgetAmount = 40'000'000;
        p.hourlyRate = 500'000;
        p.monthlyFee = 9'000'000;
        p.startDate = daysAgo(random, 1000);
        p.dueDate = p.startDate->addDays(120);
        projectUuids.push_back(p.uuid);
        boxes["projects"].push_back(p.toMap());
    }
    // With 0 records the list is empty, but then the loop that calls this does not run either.
    const auto project = [&](int n) { return projectUuids[std::size_t(n) % projectUuids.size()]; };
    std::vector<QString> taskUuids, invoiceUuids;
    for (int n = 0; n < records; ++n) {
        // The kinds come in runs within each hundred, so a count that is not a multiple of 100
        // shifts the shares: 250 records hold 120 time entries and 70 tasks, and 50 records hold
        // no kind but these two.
        const int slot = n % 100;
        const QString uuid = seededUuid(next++);
        if (slot < 40) {
            // The first 40 entries have no task, as none exists yet. Entry 100 finds 30 tasks and
            // takes the one at index 100 % 30 = 10. Braces are evaluated from left to right, which
            // keeps the order of the two random draws fixed.
            TimeEntry e{uuid,
                        project(n),
                        taskUuids.empty()
                            ? std::nullopt
                            : std::optional(taskUuids[std::size_t(n) % taskUuids.size()]),
                        daysAgo(random, 1100),
                        qint64(600 + random.bounded(7200)),
                        n % 3 ? QString() : QStringLiteral("Review with the client"),
                        n % 5 != 0};
            boxes["time_entries"].push_back(e.toMap());
        } else if (slot < 70) {
            TaskItem t;
            t.uuid = uuid;
            t.title = QStringLiteral("Task %1 — صفحه‌ی اصلی").arg(n);
            t.note = QString(120, QLatin1Char('n'));
            t.projectUuid = project(n);
            t.status = n % 3 ? TaskStatus::done : TaskStatus(n % 4);
            t.priority = TaskPriority(n % 4);
            t.createdAt = daysAgo(random, 1100);
            t.dueAt = t.createdAt.addDays(14);
            // Tests the status and not n % 3, as the cast above can give any of the values 0 to 3.
            if (t.status == TaskStatus::done) t.doneAt = t.createdAt.addDays(7);
            t.estimateMinutes = 90;
            t.checklist = {{QStringLiteral("first step"), true},
                           {QStringLiteral("second step"), false}};
            taskUuids.push_back(uuid);
            boxes["tasks"].push_back(t.toMap());
        } else if (slot < 79) {
            PaymentRecord p;
            p.uuid = uuid;
            p.amount = 2'500'000;
            p.date = daysAgo(random, 1100);
            p.method = PayMethod(n % 5);
            // Payments come before invoices in each hundred, so the first nine have no invoice.
            // Payment 170 finds seven and takes the one at index 170 % 7 = 2.
            if (!invoiceUuids.empty())
                p.invoiceUuid = invoiceUuids[std::size_t(n) % invoiceUuids.size()];
            p.projectUuid = project(n);
            boxes["payment_records"].push_back(p.toMap());
        } else if (slot < 86) {
            Invoice i;
            i.uuid = uuid;
            i.number = QStringLiteral("1403-%1").arg(n, 5, 10, QLatin1Char('0'));
            i.projectUuid = project(n);
            // This is also the client of the invoice's project, because 30 divides 120: invoice
            // 185 has project 65, and both 185 and 65 leave 5, so client number 6.
            i.clientUuid = seededUuid(1 + n % clients);
            i.clientName = QStringLiteral("Client");
            i.issueDate = daysAgo(random, 1100);
            i.dueDate = i.issueDate.addDays(30);
            i.items = {{QStringLiteral("Design"), 1, 10'000'000},
                       {QStringLiteral("Development"), 3, 4'000'000}};
            i.taxPercent = 9;
            i.status = InvoiceStatus(n % 6);
            invoiceUuids.push_back(uuid);
            boxes["invoices"].push_back(i.toMap());
        } else if (slot < 93) {
            LedgerEntry l;
            l.uuid = uuid;
            l.kind = n % 4 ? LedgerKind::expense : LedgerKind::income;
            l.title = QStringLiteral("Rent");
            l.amount = 12'000'000;
            l.date = daysAgo(random, 1100);
            l.category = LedgerCategory(n % 12);
            l.paid = n % 7 != 0;
            boxes["ledger_entries"].push_back(l.toMap());
        } else if (slot < 97) {
            NoteItem note{uuid,
                          QStringLiteral("Meeting %1").arg(n),
                          QString(400, QLatin1Char('b')),
                          project(n),
                          n % 20 == 0,
                          daysAgo(random, 1100)};
            boxes["notes"].push_back(note.toMap());
        } else if (slot < 99) {
            Expense x{uuid,
                      900'000,
                      daysAgo(random, 1100),
                      ExpenseCategory(n % 7),
                      project(n),
                      QStringLiteral("Licence")};
            boxes["expenses"].push_back(x.toMap());
        } else {
            Milestone m{uuid,
                        project(n),
                        QStringLiteral("Milestone"),
                        5'000'000,
                        daysAgo(random, 1000).addDays(60),
                        MilestoneStatus(n % 5),
                        0};
            boxes["milestones"].push_back(m.toMap());
        }
    }
    for (const auto& [collection, payloads] : boxes) {
        std::vector<std::pair<QString, QByteArray>> entries;
        // Starts again for each collection and is raised before use, so the first record gets
        // 1'700'000'000'001 and the stamps within a box are all different.
        std::int64_t stamp = 1'700'000'000'000;
        for (const Json& p : payloads) {
            // Read back from the payload, so that the box's key and the uuid inside the record
            // agree.
            const QString uuid = QString::fromStdString(p["uuid"].get<std::string>());
            const StoredRecord r{uuid, p, ++stamp, false, false, false};
            entries.emplace_back(uuid, QByteArray::fromStdString(r.encode()));
            s->payloadBytes += entries.back().second.size();
        }
        LocalStore::box(collection).putAll(entries);
    }
    // Past the first start: the reminders question was answered then.
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::remindersPermissionAsked),
                           QStringLiteral("true"));
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::token), QStringLiteral("tok"));
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::user),
                           QString::fromStdString(userJson().dump()));
    // Shut down before the directory is handed out, as the launched app opens it for itself.
    LocalStore::shutdownForTesting();
    return s;
}

// One store for each record count, made on the first request and kept until this process exits.
// The reference stays valid as the map grows. Changes a launched app makes in the directory are
// still there for the next run with the same count.
inline Seeded& seeded(int records) {
    static std::map<int, std::unique_ptr<Seeded>> stores;
    auto& slot = stores[records];
    if (!slot) slot = seed(records);
    return *slot;
}

inline QString keychainText(const FakeSecureStorage& keychain) {
    // Made an object from the start, so that an empty keychain gives {} and not null.
    Json j = Json::object();
    for (auto it = keychain.entries.begin(); it != keychain.entries.end(); ++it)
        j[it.key().toStdString()] = it.value().toStdString();
    return QString::fromStdString(j.dump());
}

// The peak resident memory of this process since it was started, in KiB.
inline long long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The line is a label, padding, a number and a unit; the label's six characters and the
    // padding are dropped and the first word is kept. The result is -1 when there is no such line.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Runs this program again with these arguments; gives what it printed on
// its standard output and whether it exited with 0. Given a time limit (in
// seconds, 0 for none), a run still going then is killed and counts as failed,
// so a hang shows as an error instead of holding up the whole suite.
inline std::pair<std::string, bool> runSelf(const std::vector<std::string>& arguments,
                                            int limitSeconds = 0) {
    static const std::string self = [] {
        char path[4096];
        // readlink() does not end the text with a zero, so its length comes from n. On failure the
        // path is empty and the spawn below fails.
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        return std::string(path, n > 0 ? std::size_t(n) : 0);
    }();
    // The child writes its standard output into [1] and this process reads from [0]. The parent
    // must close its own [1] after the spawn, or read() would never see the end of the output.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {{}, false};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The argument array needs pointers to writable text. The strings are all in place before
    // their pointers are taken, as a growing vector would move them.
    std::vector<std::string> owned{self};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char *> args;
    for (std::string& a : owned) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return {{}, false};
    }
    std::string text;
    char buffer[4096];
    const std::time_t deadline = limitSeconds > 0 ? std::time(nullptr) + limitSeconds : 0;
    bool killed = false;
    for (;;) {
        if (deadline) {
            // Worked out anew each round, so output does not extend the limit: with 60 s allowed
            // and output at 45 s, the next wait is 15 s at most. With no time left, got is 0 and
            // the run is stopped.
            const std::time_t left = deadline - std::time(nullptr);
            pollfd ready{pipeFds[0], POLLIN, 0};
            const int got = left > 0 ? ::poll(&ready, 1, int(left) * 1000) : 0;
            // A signal broke off the wait; the next round waits for the time that remains.
            if (got < 0 && errno == EINTR) continue;
            if (got == 0) {
                std::fprintf(stderr, "bench: the run did not end within %d s, stopped\n",
                             limitSeconds);
                ::kill(pid, SIGKILL);
                // The child may have ended by itself just before the signal, so this flag, not the
                // exit status alone, marks the run as failed.
                killed = true;
                break;
            }
        }
        // Under a limit poll() has already reported data or a hang-up here; without one this call
        // waits. 0 is the end of the output.
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    ::close(pipeFds[0]);
    // Waiting comes after reading, as a child blocked on a full pipe would never exit. It is done
    // for a killed child too, which would otherwise stay behind as a zombie.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {text, !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// In the launched app: the names and style main() gives it.
inline void nameApp() {
    // Qt builds its standard data and settings paths from the organization and application names,
    // so these are set before such a path is asked for.
    QGuiApplication::setOrganizationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KORVALT_APP_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvalt"));
    // Has to come before any QML that imports Qt Quick Controls is loaded; the style cannot be
    // changed after that.
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// In the launched app: the store of dataDir opened under the keychain's
// entries (keychainText's JSON).
inline void configureStore(const QString& dataDir, const QString& keychain) {
    // Filled before it is handed over, so that the store finds the entries it was seeded under.
    // Text that is not valid JSON makes parse() throw.
    auto secure = std::make_shared<FakeSecureStorage>();
    const Json entries = Json::parse(keychain.toStdString());
    for (const auto& [key, value] : entries.items())
        secure->entries.insert(QString::fromStdString(key),
                               QString::fromStdString(value.get<std::string>()));
    // This only configures the store; LocalStore::init() is a separate step, left to the caller.
    LocalStore::configure(dataDir, secure);
}

}  // namespace bench
