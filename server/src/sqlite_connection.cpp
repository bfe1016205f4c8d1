// The SQLite engine: one file in the data directory, one writer at a time.
#include "database.h"
#include "schema.h"

#include <sqlite3.h>

namespace {

[[noreturn]] void fail(sqlite3 *db, std::string_view what) {
    throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

class SqliteStatement final : public StatementBackend {
  public:
    SqliteStatement(sqlite3 *db, std::string_view sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            fail(db, "prepare");
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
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
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class SqliteConnection final : public Connection {
  public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw DbError("cannot open " + path + ": " + message);
        }
        // Writers queue behind each other instead of failing at once.
        sqlite3_busy_timeout(m_db, 15000);
        exec("PRAGMA journal_mode=WAL");
        // FULL: an acknowledged commit survives a power cut, not just a crash.
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override { sqlite3_close(m_db); }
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
        return Statement(std::make_unique<SqliteStatement>(m_db, sql));
    }
    [[nodiscard]] std::int64_t changes() const override { return sqlite3_changes(m_db); }

    void begin(Mode mode) override {
        // IMMEDIATE takes the write lock up front, so two writers never both
        // read a value and then fight over who may write it back.
        exec(mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    // The write transaction already holds the whole file.
    void lockKey(const std::string&) override {}
    [[nodiscard]] std::string_view forUpdate() const override { return {}; }

    [[nodiscard]] std::vector<std::string_view> migrations() const override {
        const auto& scripts = schema::migrations(schema::Dialect::Sqlite);
        return {scripts.begin(), scripts.end()};
    }

  private:
    sqlite3 *m_db = nullptr;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}
