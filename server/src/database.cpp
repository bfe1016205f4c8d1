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
            m_connection.end(false);
        } catch (const DbError&) {
            // A failed statement may already have ended the transaction.
        }
    }
}

void Transaction::commit() {
    m_connection.end(true);
    m_open = false;
}

bool isPostgresUrl(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

Database::Database(std::string location, PoolLimits limits)
    : m_location(std::move(location)), m_limits(limits) {
    if (!isPostgres()) m_writer = makeSqliteWriter(m_location);
    migrate();
}

void Database::writeTogether(Lease& lease, const std::function<void(Connection&)>& work) {
    if (m_writer) {
        ::writeTogether(*m_writer, work);
        return;
    }
    Transaction tx(*lease, Transaction::Mode::Write);
    work(*lease);
    tx.commit();
}

std::unique_ptr<Connection> Database::open() const {
    return isPostgres() ? openPostgres(m_location) : openSqlite(m_location, m_writer);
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
    m_open = 1;
}

Database::Lease Database::connect() {
    std::unique_lock lock(m_mutex);
    const auto free = [this] {
        return !m_idle.empty() || m_limits.size <= 0 || m_open < m_limits.size;
    };
    if (!m_freed.wait_for(lock, m_limits.wait, free))
        throw DbBusy("every database connection stayed in use");
    if (!m_idle.empty()) {
        // The most recently used first: its session is the likeliest alive.
        auto connection = std::move(m_idle.back());
        m_idle.pop_back();
        lock.unlock();
        connection->borrowed();
        return Lease(*this, std::move(connection));
    }
    ++m_open;
    lock.unlock();
    try {
        return Lease(*this, open());
    } catch (const DbError& error) {
        giveBack(nullptr);
        // The database refuses connections (too many, or it is restarting):
        // the request can come again, nothing of it was done.
        throw DbBusy(error.what());
    }
}

// Puts a connection back in the pool; a lost one (or none) only frees its place.
void Database::giveBack(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(m_mutex);
        if (connection && connection->usable())
            m_idle.push_back(std::move(connection));
        else
            --m_open;
    }
    m_freed.notify_one();
}

Database::Lease::Lease(Database& owner, std::unique_ptr<Connection> connection)
    : m_owner(&owner), m_connection(std::move(connection)) {}

Database::Lease::~Lease() {
    // A lease moved away from owns nothing and holds no place.
    if (m_connection) m_owner->giveBack(std::move(m_connection));
}
