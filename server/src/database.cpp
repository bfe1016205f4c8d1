#include "database.h"

#include "utf8_text.h"

void requireStorableText(std::string_view text) {
    if (!isStorableText(text)) throw DbError("a text to store is not UTF-8 or holds a NUL");
}

Transaction::Transaction(Connection& connection, Mode mode) : m_connection(connection) {
    m_connection.begin(mode);
}

Transaction::~Transaction() {
    if (m_open) {
        try {
            m_connection.exec("ROLLBACK");
        } catch (const DbError&) {
            // A failed statement may already have ended the transaction.
        }
    }
}

void Transaction::commit() {
    m_connection.exec("COMMIT");
    m_open = false;
}

bool isPostgresUrl(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

Database::Database(std::string location) : m_location(std::move(location)) {
    migrate();
}

std::unique_ptr<Connection> Database::open() const {
    return isPostgres() ? openPostgres(m_location) : openSqlite(m_location);
}

// Brings the schema to the newest version, one script at a time, under a
// lock: several processes may start on one database at once.
void Database::migrate() {
    auto connection = open();
    const std::vector<std::string_view> scripts = connection->migrations();
    {
        Transaction tx(*connection, Transaction::Mode::Write);
        connection->lockKey("schema");
        connection->exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        Statement query =
            connection->prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        query.step();
        const std::int64_t current = query.integer(0);
        if (current > static_cast<std::int64_t>(scripts.size()))
            throw DbError("the database was made by a newer korvalt-server (schema version " +
                          std::to_string(current) + ")");
        for (std::size_t version = current + 1; version <= scripts.size(); ++version) {
            connection->exec(scripts[version - 1]);
            connection->prepare("INSERT INTO schema_version (version) VALUES (?)")
                .bind(1, static_cast<std::int64_t>(version))
                .run();
        }
        tx.commit();
    }
    m_idle.push_back(std::move(connection));
}

Database::Lease Database::connect() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    return Lease(*this, open());
}

Database::Lease::Lease(Database& owner, std::unique_ptr<Connection> connection)
    : m_owner(&owner), m_connection(std::move(connection)) {}

Database::Lease::~Lease() {
    if (!m_connection || !m_connection->usable()) return;
    std::lock_guard lock(m_owner->m_mutex);
    m_owner->m_idle.push_back(std::move(m_connection));
}
