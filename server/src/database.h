#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A failed database call; the request that met it answers 500.
class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The database cannot take the request now: every pooled connection stayed
// busy past the wait, the database refuses more connections, or it went
// away (a restart) while nothing of the request was stored. The request
// answers 503 busy with Retry-After; sending it again is safe.
class DbBusy : public DbError {
  public:
    using DbError::DbError;
};

// Refuses, with a DbError, a text that one engine would keep and the other
// cut or refuse (bytes that are not UTF-8, a NUL): both answer the same, and
// nothing is stored other than it was given. Routes check their input first
// and answer the client's fault themselves; this is the last guard.
void requireStorableText(std::string_view text);

// What a statement does, for one database engine. The routes see only
// Statement, Connection, Transaction and Database; SQLite and PostgreSQL
// each implement these two.
class StatementBackend {
  public:
    virtual ~StatementBackend() = default;
    virtual void bind(int index, std::int64_t value) = 0;
    virtual void bind(int index, std::string_view text) = 0;
    virtual void bindBlob(int index, std::string_view bytes) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    [[nodiscard]] virtual std::int64_t integer(int column) const = 0;
    [[nodiscard]] virtual std::string text(int column) const = 0;
    [[nodiscard]] virtual bool isNull(int column) const = 0;
};

// One prepared statement. Values are always bound, never spliced into SQL;
// the SQL marks them with `?`, whatever the engine.
class Statement {
  public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : m_backend(std::move(backend)) {}

    Statement& bind(int index, std::int64_t value) {
        m_backend->bind(index, value);
        return *this;
    }
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, bool value) {
        return bind(index, static_cast<std::int64_t>(value ? 1 : 0));
    }
    Statement& bind(int index, std::string_view text) {
        requireStorableText(text);
        m_backend->bind(index, text);
        return *this;
    }
    Statement& bind(int index, const char *text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    Statement& bind(int index, const std::optional<std::string>& text) {
        return text ? bind(index, std::string_view(*text)) : bindNull(index);
    }
    Statement& bindBlob(int index, std::string_view bytes) {
        m_backend->bindBlob(index, bytes);
        return *this;
    }
    Statement& bindNull(int index) {
        m_backend->bindNull(index);
        return *this;
    }

    // True while a row is available; false once the statement is done.
    bool step() { return m_backend->step(); }
    // Runs a statement that returns no rows.
    void run() {
        while (step()) {
        }
    }
    // Ready to bind and run again.
    void reset() { m_backend->reset(); }

    [[nodiscard]] std::int64_t integer(int column) const { return m_backend->integer(column); }
    [[nodiscard]] std::string text(int column) const { return m_backend->text(column); }
    [[nodiscard]] std::optional<std::string> optionalText(int column) const {
        if (isNull(column)) return std::nullopt;
        return text(column);
    }
    [[nodiscard]] bool isNull(int column) const { return m_backend->isNull(column); }

  private:
    std::unique_ptr<StatementBackend> m_backend;
};

// One connection to the database. A connection is used by one request at a
// time.
class Connection {
  public:
    enum class Mode { Read, Write };

    virtual ~Connection() = default;

    // Runs SQL without values (one or more statements).
    virtual void exec(std::string_view sql) = 0;
    [[nodiscard]] virtual Statement prepare(std::string_view sql) = 0;
    // Rows the last INSERT, UPDATE or DELETE touched.
    [[nodiscard]] virtual std::int64_t changes() const = 0;

    virtual void begin(Mode mode) = 0;
    // Ends the transaction begin() opened: COMMIT, or ROLLBACK.
    virtual void end(bool commit) { exec(commit ? "COMMIT" : "ROLLBACK"); }

    // Inside a write transaction: holds `key` (an address, "schema") until
    // the transaction ends, for every process on the database.
    virtual void lockKey(const std::string& key) = 0;
    // What a SELECT inside a write transaction ends with so that the rows
    // it read stay locked until the end (empty where a write transaction
    // already holds the whole database).
    [[nodiscard]] virtual std::string_view forUpdate() const = 0;

    // False once the connection is lost; the pool then drops it.
    [[nodiscard]] virtual bool usable() const { return true; }
    // Taken from the pool for a request: nothing has been sent on it since.
    virtual void borrowed() {}

    // The schema, one script a version, for this engine.
    [[nodiscard]] virtual std::vector<std::string_view> migrations() const = 0;
};

// Commits only when told to; anything else rolls back, so a failed request
// leaves nothing half written. A write transaction of one request never
// sees another's half-done work: SQLite lets one writer in at a time,
// PostgreSQL takes row locks (Connection::forUpdate, Connection::lockKey).
class Transaction {
  public:
    using Mode = Connection::Mode;
    Transaction(Connection& connection, Mode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Connection& m_connection;
    bool m_open = true;
};

// Whether `location` names a PostgreSQL database ("postgresql://…") rather
// than a SQLite file.
bool isPostgresUrl(std::string_view location);

class SqliteWriter;

// How many connections a Database keeps open at most, and how long a request
// waits for one.
struct DatabasePoolLimits {
    // Connections open at most at once; 0: no cap.
    int size = 0;
    // How long a request waits for one when all are in use before it
    // answers 503 busy.
    std::chrono::milliseconds wait{5000};
};

// The database: a SQLite file (in WAL mode, so that readers never wait for
// the writer) or a PostgreSQL database several server processes share.
// Opening it brings the schema up to date. Connections are pooled: each
// request borrows one, and none opens beyond the limits' size.
class Database {
  public:
    using PoolLimits = DatabasePoolLimits;
    explicit Database(std::string location, PoolLimits limits = {});

    class Lease {
      public:
        Lease(Database& owner, std::unique_ptr<Connection> connection);
        ~Lease();
        Lease(Lease&& other) noexcept
            : m_owner(other.m_owner), m_connection(std::move(other.m_connection)) {}
        Lease& operator=(Lease&&) = delete;
        Connection& operator*() { return *m_connection; }
        Connection *operator->() { return m_connection.get(); }

      private:
        Database *m_owner;
        std::unique_ptr<Connection> m_connection;
    };

    // A pooled connection, or a new one while the pool is under its cap;
    // throws DbBusy when none comes free within the wait or the database
    // takes no new connection.
    [[nodiscard]] Lease connect();
    [[nodiscard]] bool isPostgres() const { return isPostgresUrl(m_location); }

    // Runs `work` in a write transaction and returns once it is durable;
    // throws (and nothing of `work` stays) when `work` or the commit fails.
    // On SQLite, the work of requests that queue for the one writer is
    // committed together, one durable commit for all of them, each request
    // in a savepoint of its own so that one's failure undoes only its own
    // work; `work` then runs on the writer's connection, not the lease's.
    // PostgreSQL groups commits itself: there it is a transaction on the
    // lease.
    void writeTogether(Lease& lease, const std::function<void(Connection&)>& work);

  private:
    [[nodiscard]] std::unique_ptr<Connection> open() const;
    void migrate();
    void giveBack(std::unique_ptr<Connection> connection);

    std::string m_location;
    PoolLimits m_limits;
    // SQLite's one writer (none on PostgreSQL).
    std::shared_ptr<SqliteWriter> m_writer;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<Connection>> m_idle;
    // Connections open, idle or lent.
    int m_open = 0;
};

// SQLite's one writer, shared by every connection of one Database on the
// file: writers of this process take turns on it without polling the file's
// lock (sleeping on SQLITE_BUSY), and it keeps the connection that
// Database::writeTogether commits grouped work on.
std::shared_ptr<SqliteWriter> makeSqliteWriter(const std::string& path);
void writeTogether(SqliteWriter& writer, const std::function<void(Connection&)>& work);
std::unique_ptr<Connection> openSqlite(const std::string& path,
                                       std::shared_ptr<SqliteWriter> writer);
// A connection with a writer of its own (alone on the file in this process).
std::unique_ptr<Connection> openSqlite(const std::string& path);
std::unique_ptr<Connection> openPostgres(const std::string& url);
