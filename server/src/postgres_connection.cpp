// The PostgreSQL engine: one database that several server processes share.
// Write transactions run at READ COMMITTED and lock what they decide on:
// the account's row (SELECT … FOR UPDATE) or a key (a transaction-scoped
// advisory lock), so that checks and the writes they allow never interleave
// across processes.
#include "database.h"
#include "schema.h"

#include <libpq-fe.h>

#include <charconv>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr Oid kByteaOid = 17;

// `?` marks become PostgreSQL's $1, $2, … (never inside a quoted literal).
std::pair<std::string, int> numberedParameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int count = 0;
    bool quoted = false;
    for (const char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(++count);
        } else {
            out += c;
        }
    }
    return {std::move(out), count};
}

std::string hexDecoded(const char *text, int length) {
    // bytea's text form: \x followed by two hex digits a byte.
    std::string bytes;
    if (length < 2) return bytes;
    bytes.reserve(static_cast<std::size_t>(length - 2) / 2);
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (int i = 2; i + 1 < length; i += 2)
        bytes += static_cast<char>(nibble(text[i]) << 4 | nibble(text[i + 1]));
    return bytes;
}

class PostgresConnection;

class PostgresStatement final : public StatementBackend {
  public:
    PostgresStatement(PostgresConnection& connection, std::string name, int parameters)
        : m_connection(connection)
        , m_name(std::move(name))
        , m_values(static_cast<std::size_t>(parameters))
        , m_formats(static_cast<std::size_t>(parameters), 0) {}
    ~PostgresStatement() override { PQclear(m_result); }
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void bind(int index, std::int64_t value) override { set(index, std::to_string(value), 0); }
    void bind(int index, std::string_view text) override { set(index, std::string(text), 0); }
    void bindBlob(int index, std::string_view bytes) override { set(index, std::string(bytes), 1); }
    void bindNull(int index) override { set(index, std::nullopt, 0); }

    bool step() override;
    void reset() override {
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        for (auto& value : m_values) value.reset();
    }

    [[nodiscard]] std::int64_t integer(int column) const override {
        if (isNull(column)) return 0;
        const char *text = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        std::int64_t value = 0;
        std::from_chars(text, text + length, value);
        return value;
    }
    [[nodiscard]] std::string text(int column) const override {
        const char *text = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        if (PQftype(m_result, column) == kByteaOid) return hexDecoded(text, length);
        return std::string(text, static_cast<std::size_t>(length));
    }
    [[nodiscard]] bool isNull(int column) const override {
        return PQgetisnull(m_result, m_row, column) != 0;
    }

  private:
    void set(int index, std::optional<std::string> value, int format) {
        if (index < 1 || index > static_cast<int>(m_values.size())) throw DbError("bind: index");
        m_values[index - 1] = std::move(value);
        m_formats[index - 1] = format;
    }

    PostgresConnection& m_connection;
    std::string m_name;
    std::vector<std::optional<std::string>> m_values;
    std::vector<int> m_formats;
    PGresult *m_result = nullptr;
    int m_row = -1;
};

class PostgresConnection final : public Connection {
  public:
    explicit PostgresConnection(const std::string& url) : m_conn(PQconnectdb(url.c_str())) {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string message = m_conn ? PQerrorMessage(m_conn) : "out of memory";
            PQfinish(m_conn);
            // The message never repeats the address: it may hold a password.
            throw DbError("cannot connect to PostgreSQL: " + message);
        }
        setUp();
    }
    ~PostgresConnection() override { PQfinish(m_conn); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    void exec(std::string_view sql) override {
        const std::string text(sql);
        PGresult *result = PQexec(m_conn, text.c_str());
        if (failed(result) && retried(result)) result = PQexec(m_conn, text.c_str());
        check(result, "exec");
        PQclear(result);
    }

    // Statements are prepared on the session once, when first run, and
    // kept for the session's life.
    [[nodiscard]] Statement prepare(std::string_view sql) override {
        std::string key(sql);
        auto found = m_prepared.find(key);
        if (found == m_prepared.end()) {
            auto [numbered, parameters] = numberedParameters(sql);
            std::string name("k");
            name += std::to_string(m_prepared.size() + 1);
            m_byName.emplace(name, Prepared{numbered, parameters});
            found = m_prepared.emplace(std::move(key), Named{std::move(name), parameters}).first;
        }
        return Statement(std::make_unique<PostgresStatement>(*this, found->second.name,
                                                             found->second.parameters));
    }

    [[nodiscard]] std::int64_t changes() const override { return m_changes; }

    void begin(Mode mode) override {
        // A read sees one snapshot throughout, as SQLite's read transaction does.
        exec(mode == Mode::Write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    }
    void lockKey(const std::string& key) override {
        prepare("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))").bind(1, key).run();
    }
    [[nodiscard]] std::string_view forUpdate() const override { return " FOR UPDATE"; }
    [[nodiscard]] bool usable() const override { return PQstatus(m_conn) == CONNECTION_OK; }
    void borrowed() override { m_untouched = true; }

    [[nodiscard]] std::vector<std::string_view> migrations() const override {
        const auto& scripts = schema::migrations(schema::Dialect::Postgres);
        return {scripts.begin(), scripts.end()};
    }

    PGresult *run(const std::string& name, const std::vector<std::optional<std::string>>& values,
                  const std::vector<int>& formats) {
        std::vector<const char *> pointers;
        std::vector<int> lengths;
        pointers.reserve(values.size());
        lengths.reserve(values.size());
        for (const auto& value : values) {
            pointers.push_back(value ? value->data() : nullptr);
            lengths.push_back(value ? static_cast<int>(value->size()) : 0);
        }
        const auto send = [&] {
            if (!m_live.contains(name)) {
                const Prepared& statement = m_byName.at(name);
                PGresult *prepared = PQprepare(m_conn, name.c_str(), statement.sql.c_str(),
                                               statement.parameters, nullptr);
                if (failed(prepared)) return prepared;
                PQclear(prepared);
                m_live.insert(name);
            }
            return PQexecPrepared(m_conn, name.c_str(), static_cast<int>(values.size()),
                                  pointers.data(), lengths.data(), formats.data(), 0);
        };
        PGresult *result = send();
        if (failed(result) && retried(result)) result = send();
        check(result, "step");
        const char *touched = PQcmdTuples(result);
        m_changes = touched && *touched ? std::atoll(touched) : 0;
        return result;
    }

  private:
    struct Named {
        std::string name;
        int parameters = 0;
    };
    struct Prepared {
        std::string sql;
        int parameters = 0;
    };

    void setUp() {
        PGresult *result = PQexec(m_conn, "SET client_min_messages = warning");
        check(result, "exec");
        PQclear(result);
    }

    static bool failed(PGresult *result) {
        const ExecStatusType status = PQresultStatus(result);
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    }

    // A statement that met a lost session as the first thing sent since the
    // connection left the pool: the session died while idle (a database
    // restart), so nothing of this request reached it. It is connected
    // afresh and the statement goes once more. True when it may go again;
    // `result` is then cleared.
    bool retried(PGresult *result) {
        if (!m_untouched || PQstatus(m_conn) != CONNECTION_BAD) return false;
        m_untouched = false;
        PQclear(result);
        m_live.clear();
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw DbBusy(std::string("cannot reconnect to PostgreSQL: ") + PQerrorMessage(m_conn));
        setUp();
        return true;
    }

    void check(PGresult *result, std::string_view what) {
        m_untouched = false;
        if (!failed(result)) return;
        const std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn);
        // Copied out: the field lives in the result, which goes now.
        const char *field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string state = field ? field : "";
        PQclear(result);
        // A lost session (the database restarting), or one the database
        // ends (class 57: shutdown, crash): the transaction did not commit,
        // and the request may come again.
        const bool lost = PQstatus(m_conn) != CONNECTION_OK || state.starts_with("57");
        if (lost) throw DbBusy(std::string(what) + ": " + message);
        throw DbError(std::string(what) + ": " + message);
    }

    PGconn *m_conn;
    // SQL as the routes write it → the statement's name on every session.
    std::unordered_map<std::string, Named> m_prepared;
    std::unordered_map<std::string, Prepared> m_byName;
    // Names prepared on the current session.
    std::unordered_set<std::string> m_live;
    std::int64_t m_changes = 0;
    // Nothing was sent since the pool lent the connection.
    bool m_untouched = false;
};

bool PostgresStatement::step() {
    if (!m_result) m_result = m_connection.run(m_name, m_values, m_formats);
    return ++m_row < PQntuples(m_result);
}

}  // namespace

std::unique_ptr<Connection> openPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}
