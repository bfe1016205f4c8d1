// Databases the server made before, on SQLite and on PostgreSQL, opened by
// this server: their rows stay as they were, an older one is brought up to
// date, and each ends with exactly the tables a new database gets. The
// PostgreSQL rows run where KORVALT_TEST_DATABASE_URL names a cluster
// (scripts/test sets it).
#include "database.h"
#include "schema.h"
#include "sqlite_copy.h"
#include "support/test_main.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tst_server_schema {

namespace {

using Rows = std::map<std::string, std::vector<std::string>>;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string fixture(const QString& name) {
    QFile file(QStringLiteral(KORVALT_TEST_DATA_DIR "/server/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return file.readAll().toStdString();
}

std::vector<std::string> column(Connection& connection, const std::string& sql,
                                const std::string& value = {}) {
    Statement query = connection.prepare(sql);
    if (!value.empty()) query.bind(1, value);
    std::vector<std::string> values;
    while (query.step()) values.push_back(query.text(0));
    return values;
}

// A database of one engine for one test: a file in a folder of its own, or
// a new database in the test cluster.
class Place {
  public:
    explicit Place(bool postgres) : m_postgres(postgres) {
        if (!postgres) {
            m_location = m_dir.path().toStdString() + "/korvalt.db";
            return;
        }
        const std::string cluster = qEnvironmentVariable("KORVALT_TEST_DATABASE_URL").toStdString();
        const std::string name =
            "korvalt_schema_" + std::to_string(QRandomGenerator::global()->generate64());
        openPostgres(cluster + "/postgres")->exec("CREATE DATABASE " + name);
        m_location = cluster + "/" + name;
    }

    [[nodiscard]] const std::string& location() const { return m_location; }
    // The data directory that holds a SQLite database.
    [[nodiscard]] std::string folder() const { return m_dir.path().toStdString(); }
    [[nodiscard]] std::unique_ptr<Connection> connect() const {
        return m_postgres ? openPostgres(m_location) : openSqlite(m_location);
    }

    [[nodiscard]] std::vector<std::string> tableNames() const {
        auto connection = connect();
        return column(*connection, m_postgres ? "SELECT table_name FROM information_schema.tables "
                                                "WHERE table_schema = 'public' ORDER BY 1"
                                              : "SELECT name FROM sqlite_master WHERE type = "
                                                "'table' AND name NOT LIKE 'sqlite_%' ORDER BY 1");
    }
    [[nodiscard]] std::vector<std::string> columnNames(const std::string& table) const {
        auto connection = connect();
        return column(*connection,
                      m_postgres ? "SELECT column_name FROM information_schema.columns WHERE "
                                   "table_schema = 'public' AND table_name = ? ORDER BY "
                                   "ordinal_position"
                                 : "SELECT name FROM pragma_table_info(?) ORDER BY cid",
                      table);
    }

    // Every row of every table but the version's, each column as text with
    // its length (NULL apart), sorted; `columns` names the columns to read
    // (all of them where a table is not named).
    [[nodiscard]] Rows rows(const std::map<std::string, std::vector<std::string>>& columns) const {
        Rows all;
        auto connection = connect();
        for (const std::string& table : tableNames()) {
            if (table == "schema_version") continue;
            const auto named = columns.find(table);
            const std::vector<std::string> names =
                named != columns.end() ? named->second : columnNames(table);
            std::string list;
            for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
            Statement query = connection->prepare("SELECT " + list + " FROM " + table);
            std::vector<std::string>& out = all[table];
            while (query.step()) {
                std::string row;
                for (int i = 0; i < static_cast<int>(names.size()); ++i) {
                    const std::string value = query.isNull(i) ? "" : query.text(i);
                    row += query.isNull(i) ? std::string("NULL|")
                                           : std::to_string(value.size()) + ":" + value + "|";
                }
                out.push_back(std::move(row));
            }
            std::sort(out.begin(), out.end());
        }
        return all;
    }
    [[nodiscard]] std::map<std::string, std::vector<std::string>> columnsByTable() const {
        std::map<std::string, std::vector<std::string>> columns;
        for (const std::string& table : tableNames()) columns[table] = columnNames(table);
        return columns;
    }

    // The tables, columns, types, defaults, keys and indexes as the engine
    // itself describes them.
    [[nodiscard]] std::vector<std::string> shape() const {
        auto connection = connect();
        std::vector<std::string> lines;
        const auto add = [&](const std::string& sql) {
            for (std::string& line : column(*connection, sql)) lines.push_back(std::move(line));
        };
        if (m_postgres) {
            add("SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable "
                "|| ' ' || COALESCE(column_default, '-') || ' ' || is_identity || ' ' || "
                "COALESCE(identity_generation, '-') FROM information_schema.columns WHERE "
                "table_schema = 'public' ORDER BY table_name, ordinal_position");
            add("SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY indexname");
            add("SELECT conrelid::regclass::text || ' ' || conname || ' ' || "
                "pg_get_constraintdef(oid) FROM pg_constraint WHERE connamespace = "
                "'public'::regnamespace ORDER BY 1");
        } else {
            // SQLite keeps each table's and index's CREATE statement as it
            // ran (an added column appended): compared word for word.
            add("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || sql FROM sqlite_master "
                "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
            for (std::string& line : lines) {
                std::string words;
                for (const char c : line) {
                    const bool space = c == ' ' || c == '\n' || c == '\t';
                    if (space && (words.empty() || words.back() == ' ')) continue;
                    words += space ? ' ' : c;
                }
                line = words;
            }
        }
        return lines;
    }

    [[nodiscard]] std::vector<std::string> versions() const {
        auto connection = connect();
        return column(*connection, "SELECT version FROM schema_version ORDER BY version");
    }

  private:
    bool m_postgres;
    QTemporaryDir m_dir;
    std::string m_location;
};

std::vector<std::string> allVersions() {
    std::vector<std::string> numbers;
    for (std::size_t v = 1; v <= schema::versions().size(); ++v)
        numbers.push_back(std::to_string(v));
    return numbers;
}

QByteArray joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return QByteArray::fromStdString(text);
}

bool skipWithoutCluster(bool postgres) {
    return postgres && qEnvironmentVariableIsEmpty("KORVALT_TEST_DATABASE_URL");
}

// The databases from before: each engine at each earlier version.
void addFixtureRows() {
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("dump");
    QTest::addColumn<int>("version");
    QTest::newRow("SQLite, first version") << false << "sqlite-schema-v1.sql" << 1;
    QTest::newRow("SQLite, sessions and waits") << false << "sqlite-schema-v2.sql" << 2;
    QTest::newRow("PostgreSQL, first version") << true << "postgres-schema-v1.sql" << 1;
    QTest::newRow("PostgreSQL, sessions and waits") << true << "postgres-schema-v2.sql" << 2;
}

}  // namespace

class TstServerSchema : public QObject {
    Q_OBJECT

  private slots:
    // Given a database from before, when this server opens it (twice, as a
    // restart does), then every row it held reads as it did, its version is
    // the newest, and tokens from before the sessions' idle time count as
    // used at the upgrade, never earlier.
    void olderDatabaseKeepsItsRows_data() { addFixtureRows(); }
    void olderDatabaseKeepsItsRows() {
        QFETCH(bool, postgres);
        QFETCH(QString, dump);
        QFETCH(int, version);
        if (skipWithoutCluster(postgres)) QSKIP("needs KORVALT_TEST_DATABASE_URL");
        const Place place(postgres);
        place.connect()->exec(fixture(dump));
        const auto columnsBefore = place.columnsByTable();
        const Rows before = place.rows(columnsBefore);
        QVERIFY(before.at("records").size() == 4 && before.at("users").size() == 2);

        const std::int64_t openedFrom = nowMs();
        { Database opened(place.location()); }
        const std::int64_t openedUntil = nowMs();
        { Database again(place.location()); }

        QCOMPARE(joined(place.versions()), joined(allVersions()));
        const Rows after = place.rows(columnsBefore);
        for (const auto& [table, rows] : before) QVERIFY2(after.at(table) == rows, table.c_str());
        QCOMPARE(after.size(), before.size() + (version == 1 ? 1 : 0));

        auto connection = place.connect();
        Statement tokens = connection->prepare("SELECT created_ms, used_ms FROM tokens");
        int count = 0;
        while (tokens.step()) {
            ++count;
            const std::int64_t created = tokens.integer(0);
            const std::int64_t used = tokens.integer(1);
            QVERIFY(used >= created);
            // SQLite's clock for the upgrade has whole seconds; a second
            // open that ran the upgrade again shows in the rows compared above.
            if (version == 1) QVERIFY(used >= openedFrom - 1000 && used <= openedUntil + 1000);
        }
        QCOMPARE(count, version == 1 ? 2 : 3);
    }

    // Given a database from before, once opened it has the very tables,
    // columns, types, defaults, keys and indexes of a database this server
    // makes new on the same engine.
    void olderDatabaseMatchesANewOne_data() { addFixtureRows(); }
    void olderDatabaseMatchesANewOne() {
        QFETCH(bool, postgres);
        QFETCH(QString, dump);
        if (skipWithoutCluster(postgres)) QSKIP("needs KORVALT_TEST_DATABASE_URL");
        const Place older(postgres);
        older.connect()->exec(fixture(dump));
        { Database opened(older.location()); }
        const Place fresh(postgres);
        { Database made(fresh.location()); }

        const std::vector<std::string> shape = fresh.shape();
        QVERIFY(shape.size() > 20);
        QCOMPARE(joined(older.shape()), joined(shape));
        QCOMPARE(joined(fresh.versions()), joined(allVersions()));
    }

    // What the copy to PostgreSQL reads and writes is every column of every
    // table a new database has, no more and no fewer.
    void describedTablesAreTheDatabases_data() {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void describedTablesAreTheDatabases() {
        QFETCH(bool, postgres);
        if (skipWithoutCluster(postgres)) QSKIP("needs KORVALT_TEST_DATABASE_URL");
        const Place fresh(postgres);
        { Database made(fresh.location()); }
        std::map<std::string, std::vector<std::string>> described;
        for (const schema::Table& table : schema::tables()) {
            auto& names = described[std::string(table.name)];
            for (const schema::Column& column : table.columns) names.emplace_back(column.name);
        }
        described["schema_version"] = {"version"};
        QVERIFY(fresh.columnsByTable() == described);
    }

    // Given a SQLite data directory from before, admin copy-from-sqlite
    // moves every row of every table into PostgreSQL as it was, and new rows
    // there take ids after the copied ones.
    void olderSqliteFileCopiesIntoPostgres_data() {
        QTest::addColumn<QString>("dump");
        QTest::newRow("first version") << "sqlite-schema-v1.sql";
        QTest::newRow("sessions and waits") << "sqlite-schema-v2.sql";
    }
    void olderSqliteFileCopiesIntoPostgres() {
        QFETCH(QString, dump);
        if (skipWithoutCluster(true)) QSKIP("needs KORVALT_TEST_DATABASE_URL");
        const Place sqlite(false);
        sqlite.connect()->exec(fixture(dump));
        const Place postgres(true);
        Database target(postgres.location());
        const QTemporaryDir files;
        {
            auto connection = target.connect();
            copyFromSqlite(*connection, sqlite.folder(), files.path().toStdString());
        }
        const Rows copied = postgres.rows({});
        QVERIFY(copied.at("ticket_messages").size() == 2 && copied.at("tokens").size() >= 2);
        QVERIFY(copied == sqlite.rows({}));

        auto connection = target.connect();
        connection->exec(
            "INSERT INTO tickets (user_id, subject, category, priority, status, "
            "created_ms, last_message_ms) VALUES (1, 'new', 'bug', 'low', 'open', 1, "
            "1)");
        QCOMPARE(joined(column(*connection, "SELECT MAX(id) FROM tickets")), QByteArray("2\n"));
    }

    // Given a file that is no database, or a database a newer server made,
    // opening fails with a clear error and leaves every byte and row as it was.
    void refusesWhatItCannotOpen_data() {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("SQLite, not a database") << false << "garbage"
                                                << "not a database";
        QTest::newRow("SQLite, an empty header") << false << "zeros"
                                                 << "not a database";
        QTest::newRow("SQLite, a newer version") << false << "newer"
                                                 << "newer korvalt-server";
        QTest::newRow("PostgreSQL, a newer version") << true << "newer"
                                                     << "newer korvalt-server";
    }
    void refusesWhatItCannotOpen() {
        QFETCH(bool, postgres);
        QFETCH(QString, kind);
        QFETCH(QString, error);
        if (skipWithoutCluster(postgres)) QSKIP("needs KORVALT_TEST_DATABASE_URL");
        const Place place(postgres);
        if (kind == "newer") {
            place.connect()->exec(
                fixture(postgres ? "postgres-schema-v2.sql" : "sqlite-schema-v2.sql"));
            place.connect()->exec("INSERT INTO schema_version (version) VALUES (" +
                                  std::to_string(schema::versions().size() + 1) + ")");
        } else {
            std::ofstream file(place.location(), std::ios::binary);
            file << (kind == "garbage" ? std::string("SQLite format 2\0 and then nothing", 33)
                                       : std::string(4096, '\0'));
        }
        const QByteArray bytesBefore = postgres ? QByteArray() : [&] {
            QFile file(QString::fromStdString(place.location()));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const Rows rowsBefore = kind == "newer" ? place.rows({}) : Rows();
        const auto shapeBefore = kind == "newer" ? place.shape() : std::vector<std::string>();

        try {
            Database opened(place.location());
            QFAIL("opened");
        } catch (const DbError& refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).contains(error), refused.what());
        }

        if (kind == "newer") {
            QVERIFY(place.rows({}) == rowsBefore);
            QCOMPARE(joined(place.shape()), joined(shapeBefore));
        } else {
            QFile file(QString::fromStdString(place.location()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytesBefore);
        }
    }

    // Each refused attempt gives back what it opened: a server that keeps
    // trying a damaged file does not run out of descriptors.
    void refusedFilesKeepNoDescriptor() {
        const Place place(false);
        {
            std::ofstream file(place.location(), std::ios::binary);
            file << std::string(4096, '\0');
        }
        const auto openDescriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::Files | QDir::System)
                .size();
        };
        const auto before = openDescriptors();
        for (int attempt = 0; attempt < 50; ++attempt)
            QVERIFY_THROWS_EXCEPTION(DbError, Database opened(place.location()));
        QCOMPARE(openDescriptors(), before);
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerSchema)

}  // namespace tst_server_schema
#include "tst_server_schema.moc"
