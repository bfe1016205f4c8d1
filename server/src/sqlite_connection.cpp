// The SQLite engine: one file in the data directory, one writer at a time.
#include "database.h"
#include "schema.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <unordered_map>

namespace {

// How long a writer waits for its turn, in this process or another's.
constexpr std::chrono::milliseconds kWriterWait{15000};

[[noreturn]] void fail(sqlite3 *db, std::string_view what) {
    throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// A statement compiled once for its connection and kept; in use by one
// Statement at a time.
struct CachedStatement {
    sqlite3_stmt *stmt = nullptr;
    bool inUse = false;
};

class SqliteStatement final : public StatementBackend {
  public:
    // Uses `cached` while it is free; otherwise (or without one) compiles a
    // statement of its own.
    SqliteStatement(sqlite3 *db, std::string_view sql, CachedStatement *cached) : m_db(db) {
        if (cached && !cached->inUse) {
            if (!cached->stmt) cached->stmt = compile(db, sql);
            cached->inUse = true;
            m_cached = cached;
            m_stmt = cached->stmt;
        } else {
            m_stmt = compile(db, sql);
        }
    }
    ~SqliteStatement() override {
        if (m_cached) {
            reset();
            m_cached->inUse = false;
        } else {
            sqlite3_finalize(m_stmt);
        }
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, std::int64_t value) override {
        if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) fail(m_db, "bind");
    }
    void bind(int index, std::string_view text) override {
        if (sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8) != SQLITE_OK)
            fail(m_db, "bind");
    }
    void bindBlob(int index, std::string_view bytes) override {
        if (sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            fail(m_db, "bind");
    }
    void bindNull(int index) override {
        if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) fail(m_db, "bind");
    }
    bool step() override {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(m_db, "step");
    }
    void reset() override {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    [[nodiscard]] std::int64_t integer(int column) const override {
        return sqlite3_column_int64(m_stmt, column);
    }
    [[nodiscard]] std::string text(int column) const override {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        const int size = sqlite3_column_bytes(m_stmt, column);
        return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    }
    [[nodiscard]] bool isNull(int column) const override {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }

  private:
    static sqlite3_stmt *compile(sqlite3 *db, std::string_view sql) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail(db, "prepare");
        return stmt;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    CachedStatement *m_cached = nullptr;
};

class SqliteConnection final : public Connection {
  public:
    // `writer` is null for the writer's own connection, which never begins
    // a transaction through begin().
    SqliteConnection(const std::string& path, std::shared_ptr<SqliteWriter> writer)
        : m_writer(std::move(writer)) {
        if (sqlite3_open_v2(path.c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw DbError("cannot open " + path + ": " + message);
        }
        // Writers of other processes (an admin command) queue behind each
        // other instead of failing at once.
        sqlite3_busy_timeout(m_db, static_cast<int>(kWriterWait.count()));
        try {
            exec("PRAGMA journal_mode=WAL");
            // FULL: an acknowledged commit survives a power cut, not just a crash.
            exec("PRAGMA synchronous=FULL");
            exec("PRAGMA foreign_keys=ON");
        } catch (...) {
            // No destructor runs for a constructor that throws: a file that
            // is no database must not cost a handle and a descriptor at
            // every attempt.
            sqlite3_close(m_db);
            throw;
        }
    }
    ~SqliteConnection() override {
        for (auto& [sql, cached] : m_statements) sqlite3_finalize(cached.stmt);
        sqlite3_close(m_db);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void exec(std::string_view sql) override {
        char *error = nullptr;
        if (sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw DbError("exec: " + message);
        }
    }
    [[nodiscard]] Statement prepare(std::string_view sql) override {
        std::string key(sql);
        auto found = m_statements.find(key);
        // SQL made for one request's values is not worth keeping beyond a bound.
        if (found == m_statements.end() && m_statements.size() < kMaxCached)
            found = m_statements.emplace(std::move(key), CachedStatement{}).first;
        CachedStatement *cached = found == m_statements.end() ? nullptr : &found->second;
        return Statement(std::make_unique<SqliteStatement>(m_db, sql, cached));
    }
    [[nodiscard]] std::int64_t changes() const override { return sqlite3_changes(m_db); }

    void begin(Mode mode) override;
    void end(bool commit) override {
        try {
            exec(commit ? "COMMIT" : "ROLLBACK");
        } catch (...) {
            if (!commit || sqlite3_get_autocommit(m_db)) release();
            throw;
        }
        release();
    }
    [[nodiscard]] bool inTransaction() const { return !sqlite3_get_autocommit(m_db); }

    // The write transaction already holds the whole file.
    void lockKey(const std::string&) override {}
    [[nodiscard]] std::string_view forUpdate() const override { return {}; }

    [[nodiscard]] std::vector<std::string_view> migrations() const override {
        const auto& scripts = schema::migrations(schema::Dialect::Sqlite);
        return {scripts.begin(), scripts.end()};
    }

  private:
    static constexpr std::size_t kMaxCached = 256;

    void release();

    sqlite3 *m_db = nullptr;
    std::shared_ptr<SqliteWriter> m_writer;
    bool m_writing = false;
    std::unordered_map<std::string, CachedStatement> m_statements;
};

}  // namespace

class SqliteWriter {
  public:
    explicit SqliteWriter(std::string path) : m_path(std::move(path)) {}

    // The writer's turn for a transaction on another connection: a group
    // left open is committed first.
    void takeAlone() {
        take();
        try {
            commitGroup();
        } catch (...) {
            give();
            throw;
        }
    }
    void give() { m_turn.unlock(); }

    void writeTogether(const std::function<void(Connection&)>& work);

  private:
    // A group's commit, once it is done: empty error when it is durable.
    struct Outcome {
        bool done = false;
        std::string error;
    };
    // Work of this many requests at most goes into one commit.
    static constexpr int kMaxMembers = 64;

    void take() {
        ++m_waiting;
        const bool taken = m_turn.try_lock_for(kWriterWait);
        --m_waiting;
        if (!taken) throw DbBusy("the database stayed locked");
    }
    // With the turn: commits the open group, if any.
    void commitGroup() {
        if (!m_group) return;
        const std::shared_ptr<Outcome> group = std::move(m_group);
        m_group.reset();
        m_members = 0;
        try {
            m_connection->exec("COMMIT");
            finish(*group, {});
        } catch (const DbError& error) {
            if (m_connection->inTransaction()) {
                try {
                    m_connection->exec("ROLLBACK");
                } catch (const DbError&) {
                }
            }
            finish(*group, error.what());
        }
    }
    void finish(Outcome& outcome, std::string error) {
        {
            std::lock_guard lock(m_doneMutex);
            outcome.done = true;
            outcome.error = std::move(error);
        }
        m_done.notify_all();
    }

    std::string m_path;
    std::timed_mutex m_turn;
    // Requests waiting for the turn: while one does, a group stays open
    // for it to join.
    std::atomic<int> m_waiting{0};
    std::unique_ptr<SqliteConnection> m_connection;
    std::shared_ptr<Outcome> m_group;
    int m_members = 0;
    std::mutex m_doneMutex;
    std::condition_variable m_done;
};

void SqliteWriter::writeTogether(const std::function<void(Connection&)>& work) {
    take();
    std::shared_ptr<Outcome> group;
    try {
        if (!m_connection) m_connection = std::make_unique<SqliteConnection>(m_path, nullptr);
        if (!m_group) {
            m_connection->exec("BEGIN IMMEDIATE");
            m_group = std::make_shared<Outcome>();
        }
        group = m_group;
        m_connection->exec("SAVEPOINT request");
        try {
            work(*m_connection);
            m_connection->exec("RELEASE request");
            ++m_members;
        } catch (...) {
            if (!m_connection->inTransaction()) {
                // The engine ended the whole transaction: the group is lost.
                m_group.reset();
                m_members = 0;
                finish(*group, "the transaction ended with a failed statement");
            } else {
                m_connection->exec("ROLLBACK TO request");
                m_connection->exec("RELEASE request");
                if (m_waiting == 0) commitGroup();
            }
            throw;
        }
        // The last in the queue commits for everybody in the group.
        if (m_waiting == 0 || m_members >= kMaxMembers) commitGroup();
    } catch (...) {
        give();
        throw;
    }
    give();

    std::unique_lock lock(m_doneMutex);
    while (!m_done.wait_for(lock, std::chrono::milliseconds(20), [&] { return group->done; })) {
        // Whoever was to come next gave up waiting: the group is committed
        // here.
        lock.unlock();
        if (m_turn.try_lock()) {
            if (m_group == group) commitGroup();
            give();
        }
        lock.lock();
    }
    if (!group->error.empty()) throw DbError("commit: " + group->error);
}

void SqliteConnection::begin(Mode mode) {
    if (mode == Mode::Read) {
        exec("BEGIN");
        return;
    }
    // This process's writers take turns on the mutex; IMMEDIATE then
    // takes the file's write lock up front (waiting only for another
    // process), so two writers never both read a value and then fight
    // over who may write it back.
    m_writer->takeAlone();
    m_writing = true;
    try {
        exec("BEGIN IMMEDIATE");
    } catch (...) {
        release();
        throw;
    }
}

void SqliteConnection::release() {
    if (!m_writing) return;
    m_writing = false;
    m_writer->give();
}

std::shared_ptr<SqliteWriter> makeSqliteWriter(const std::string& path) {
    return std::make_shared<SqliteWriter>(path);
}

void writeTogether(SqliteWriter& writer, const std::function<void(Connection&)>& work) {
    writer.writeTogether(work);
}

std::unique_ptr<Connection> openSqlite(const std::string& path,
                                       std::shared_ptr<SqliteWriter> writer) {
    return std::make_unique<SqliteConnection>(path, std::move(writer));
}

std::unique_ptr<Connection> openSqlite(const std::string& path) {
    return openSqlite(path, makeSqliteWriter(path));
}
