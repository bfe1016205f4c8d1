#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A failed SQLite call; the request that met it answers 500.
class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One prepared statement. Values are always bound, never spliced into SQL.
class Statement {
  public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, bool value) {
        return bind(index, static_cast<std::int64_t>(value ? 1 : 0));
    }
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char *text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    Statement& bind(int index, const std::optional<std::string>& text);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindNull(int index);

    // True while a row is available; false once the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::optional<std::string> optionalText(int column) const;
    [[nodiscard]] bool isNull(int column) const;

  private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// One SQLite connection. A connection is used by one request at a time.
class Connection {
  public:
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(std::string_view sql);
    [[nodiscard]] Statement prepare(std::string_view sql) { return Statement(m_db, sql); }
    [[nodiscard]] std::int64_t lastInsertId() const;
    [[nodiscard]] int changes() const;

  private:
    sqlite3 *m_db = nullptr;
};

// Commits only when told to; anything else rolls back, so a failed request
// leaves nothing half written.
class Transaction {
  public:
    enum class Mode { Read, Write };
    Transaction(Connection& connection, Mode mode);
    ~Transaction();
    void commit();

  private:
    Connection& m_connection;
    bool m_open = true;
};

// The database file in the data directory, in WAL mode so that readers never
// wait for the writer. Connections are pooled: each request borrows one.
class Database {
  public:
    explicit Database(std::string path);

    class Lease {
      public:
        Lease(Database& owner, std::unique_ptr<Connection> connection);
        ~Lease();
        Lease(Lease&&) = default;
        Connection& operator*() { return *m_connection; }
        Connection *operator->() { return m_connection.get(); }

      private:
        Database *m_owner;
        std::unique_ptr<Connection> m_connection;
    };

    [[nodiscard]] Lease connect();

  private:
    void migrate();

    std::string m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
};
