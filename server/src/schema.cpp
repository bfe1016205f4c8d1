/*
 * Holds the database's schema as data, a list of versions made of steps, and turns it into SQL
 * text or into a plain list of tables. Both results start from versions(). For migrations(),
 * scriptsFor() visits a version's steps with a ScriptWriter, which appends them to one string
 * using typeName() and columnSql() for the engine's spelling. For tables(), the same steps are
 * replayed in memory, without SQL. Order carries meaning throughout: a version's position is its
 * number, and a step may rely on the ones before it. The lists are built once, on first use, and
 * then shared.
 */
#include "schema.h"

#include <algorithm>

namespace schema {

namespace {

using enum Type;

// Every table that belongs to a user carries user_id, and every query filters
// on it. Times are in milliseconds.
Version firstVersion() {
    // The braces after a table's name are columns, keys and indexes, in that order, so an empty {}
    // holds the place of the keys where only indexes follow. CountingId is used where a deleted
    // row's id must not come back for a new one.
    return {
        CreateTable{{"users",
                     {{"id", CountingId},
                      {"email", Text, "NOT NULL UNIQUE"},
                      {"mobile", Text, "NOT NULL UNIQUE"},
                      {"first_name", Text, "NOT NULL"},
                      {"last_name", Text, "NOT NULL"},
                      {"locale", Text, "NOT NULL"},
                      {"job_title", Text},
                      {"password_hash", Text, "NOT NULL"},
                      {"verified", Integer, "NOT NULL DEFAULT 0"},
                      {"two_factor", Integer, "NOT NULL DEFAULT 0"},
                      {"bank_holder_name", Text},
                      {"bank_name", Text},
                      {"bank_card_number", Text},
                      {"bank_sheba", Text},
                      {"disabled", Integer, "NOT NULL DEFAULT 0"},
                      {"disabled_reason", Text},
                      {"last_seq", BigInt, "NOT NULL DEFAULT 0"},
                      {"created_ms", BigInt, "NOT NULL"}}}},
        CreateTable{{"tokens",
                     {{"hash", Bytes, "PRIMARY KEY"},
                      {"user_id", BigInt, "NOT NULL"},
                      {"created_ms", BigInt, "NOT NULL"}},
                     {},
                     {{"tokens_user", "user_id"}}}},
        CreateTable{{"codes",
                     {{"user_id", BigInt, "NOT NULL"},
                      {"purpose", Text, "NOT NULL"},
                      {"code_hash", Bytes, "NOT NULL"},
                      {"expires_ms", BigInt, "NOT NULL"},
                      {"attempts", Integer, "NOT NULL DEFAULT 0"}},
                     {"PRIMARY KEY (user_id, purpose)"}}},
        CreateTable{{"sign_in_attempts",
                     {{"id", RowId}, {"key", Text, "NOT NULL"}, {"at_ms", BigInt, "NOT NULL"}},
                     {},
                     {{"sign_in_attempts_key", "key, at_ms"}, {"sign_in_attempts_at", "at_ms"}}}},
        CreateTable{{"code_failures",
                     {{"user_id", BigInt, "NOT NULL"},
                      {"purpose", Text, "NOT NULL"},
                      {"at_ms", BigInt, "NOT NULL"}},
                     {},
                     {{"code_failures_user", "user_id, purpose, at_ms"}}}},
        CreateTable{{"records",
                     {{"id", RowId},
                      {"user_id", BigInt, "NOT NULL"},
                      {"collection", Integer, "NOT NULL"},
                      {"uuid", Text, "NOT NULL"},
                      {"payload", Text, "NOT NULL"},
                      {"updated_ms", BigInt, "NOT NULL"},
                      {"deleted", Integer, "NOT NULL"},
                      {"seq", BigInt, "NOT NULL"}},
                     {"UNIQUE (user_id, collection, uuid)"},
                     {{"records_user_seq", "user_id, seq"}}}},
        CreateTable{{"attachments",
                     {{"user_id", BigInt, "NOT NULL"},
                      {"uuid", Text, "NOT NULL"},
                      {"owner_uuid", Text, "NOT NULL"},
                      {"name", Text, "NOT NULL"},
                      {"mime", Text, "NOT NULL"},
                      {"size", BigInt, "NOT NULL"},
                      {"file_id", Text, "NOT NULL"},
                      {"created_ms", BigInt, "NOT NULL"}},
                     {"PRIMARY KEY (user_id, uuid)"}}},
        CreateTable{{"tickets",
                     {{"id", CountingId},
                      {"user_id", BigInt, "NOT NULL"},
                      {"subject", Text, "NOT NULL"},
                      {"category", Text, "NOT NULL"},
                      {"priority", Text, "NOT NULL"},
                      {"status", Text, "NOT NULL"},
                      {"unread", Integer, "NOT NULL DEFAULT 0"},
                      {"created_ms", BigInt, "NOT NULL"},
                      {"last_message_ms", BigInt, "NOT NULL"}},
                     {},
                     {{"tickets_user", "user_id, last_message_ms"}}}},
        CreateTable{{"ticket_messages",
                     {{"id", CountingId},
                      {"ticket_id", BigInt, "NOT NULL"},
                      {"from_admin", Integer, "NOT NULL"},
                      {"body", Text, "NOT NULL"},
                      {"created_ms", BigInt, "NOT NULL"}},
                     {},
                     {{"ticket_messages_ticket", "ticket_id"}}}},
        CreateTable{{"ticket_attachments",
                     {{"id", CountingId},
                      {"message_id", BigInt, "NOT NULL"},
                      {"ticket_id", BigInt, "NOT NULL"},
                      {"user_id", BigInt, "NOT NULL"},
                      {"name", Text, "NOT NULL"},
                      {"mime", Text, "NOT NULL"},
                      {"size", BigInt, "NOT NULL"},
                      {"file_id", Text, "NOT NULL"}},
                     {},
                     {{"ticket_attachments_message", "message_id"}}}},
        CreateTable{{"app_meta", {{"key", Text, "PRIMARY KEY"}, {"value", Text, "NOT NULL"}}}},
    };
}

// Sessions end after a time without use: each token carries when it was last
// used. Tokens from before have no such mark; their time starts at the
// upgrade rather than at their creation, so that nobody is signed out by it.
// An address that guessed too often for an account waits: the wait and how
// often it has had one.
Version sessionsAndWaits() {
    // The order matters: the UPDATE names used_ms, so the column has to exist first. Its DEFAULT 0
    // is needed too, because a NOT NULL column without a default can't be added to a table that
    // already has rows.
    return {
        AddColumn{"tokens", {"used_ms", BigInt, "NOT NULL DEFAULT 0"}},
        SetToLaterOfNow{"tokens", "used_ms", "created_ms"},
        CreateTable{{"sign_in_waits",
                     {{"key", Text, "PRIMARY KEY"},
                      {"strikes", Integer, "NOT NULL"},
                      {"since_ms", BigInt, "NOT NULL"},
                      {"until_ms", BigInt, "NOT NULL"}},
                     {},
                     {{"sign_in_waits_since", "since_ms"}}}},
    };
}

// SQLite's INTEGER already holds 64 bits, so BigInt needs a name of its own only in PostgreSQL.
std::string_view typeName(Type type, Dialect dialect) {
    const bool sqlite = dialect == Dialect::Sqlite;
    switch (type) {
        case Integer:
            return "INTEGER";
        case BigInt:
            return sqlite ? "INTEGER" : "BIGINT";
        case Text:
            return "TEXT";
        case Bytes:
            return sqlite ? "BLOB" : "BYTEA";
        case RowId:
            // SQLite makes a column the rowid itself only when its type is spelled exactly
            // INTEGER; BIGINT PRIMARY KEY would be an ordinary column that gets no number by
            // itself. In PostgreSQL, BY DEFAULT still lets an INSERT bring its own id.
            return sqlite ? "INTEGER PRIMARY KEY"
                          : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        case CountingId:
            return sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                          : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default label, so
    // a compiler can warn when a new Type is left out.
    return {};
}

// {"two_factor", Integer, "NOT NULL DEFAULT 0"} becomes "two_factor INTEGER NOT NULL DEFAULT 0";
// without rules, job_title ends after its type as "job_title TEXT".
std::string columnSql(const Column& column, Dialect dialect) {
    std::string sql(column.name);
    sql += ' ';
    sql += typeName(column.type, dialect);
    if (!column.rules.empty()) {
        sql += ' ';
        sql += column.rules;
    }
    return sql;
}

// The visitor for one Step, with an overload per alternative: a new kind of step doesn't compile
// until it has one here. It keeps a reference to the caller's string, so successive writers add to
// the same script.
struct ScriptWriter {
    Dialect dialect;
    std::string& sql;

    void operator()(const CreateTable& step) const {
        const Table& table = step.table;
        sql += "CREATE TABLE IF NOT EXISTS ";
        sql += table.name;
        sql += " (";
        // The first column gets only a line break, later entries a comma before it, so no comma is
        // left before the closing bracket. The keys carry on with the same separator.
        const char *separator = "\n  ";
        for (const Column& column : table.columns) {
            sql += separator + columnSql(column, dialect);
            separator = ",\n  ";
        }
        for (const std::string_view key : table.keys) {
            sql += separator;
            sql += key;
        }
        sql += "\n);\n";
        // Indexes come after their table, which must exist by then. Their names are shared across
        // tables in both engines, and IF NOT EXISTS would silently skip a second index of the same
        // name, hence the table's name in front.
        for (const Index& index : table.indexes) {
            sql += "CREATE INDEX IF NOT EXISTS ";
            sql += index.name;
            sql += " ON ";
            sql += table.name;
            sql += '(';
            sql += index.columns;
            sql += ");\n";
        }
    }

    void operator()(const AddColumn& step) const {
        sql += "ALTER TABLE ";
        sql += step.table;
        // SQLite has no IF NOT EXISTS for columns, so there this step fails if it is run a second
        // time on the same database.
        sql += dialect == Dialect::Postgres ? " ADD COLUMN IF NOT EXISTS " : " ADD COLUMN ";
        sql += columnSql(step.column, dialect);
        sql += ";\n";
    }

    void operator()(const SetToLaterOfNow& step) const {
        sql += "UPDATE ";
        sql += step.table;
        sql += " SET ";
        sql += step.column;
        // With two arguments SQLite's MAX compares values within the row, as GREATEST does in
        // PostgreSQL.
        sql += dialect == Dialect::Sqlite ? " = MAX(" : " = GREATEST(";
        sql += step.from;
        // strftime gives whole seconds as text, hence the cast before multiplying: '1700000000'
        // becomes 1700000000000. A row whose `from` value is later than that keeps its own value.
        sql += dialect == Dialect::Sqlite
                   ? ", CAST(strftime('%s', 'now') AS INTEGER) * 1000);\n"
                   : ", (EXTRACT(EPOCH FROM clock_timestamp()) * 1000)::BIGINT);\n";
    }
};

std::vector<std::string> scriptsFor(Dialect dialect) {
    std::vector<std::string> scripts;
    for (const Version& version : versions()) {
        std::string sql;
        for (const Step& step : version) std::visit(ScriptWriter{dialect, sql}, step);
        // Pushed even if a version had no steps, so that scripts[n - 1] stays the script of
        // version n.
        scripts.push_back(std::move(sql));
    }
    return scripts;
}

}  // namespace

const std::vector<Version>& versions() {
    // New versions go at the end. A database already at version 1 runs only the second script, so
    // a change made inside firstVersion() would never reach it.
    static const std::vector<Version> list = {firstVersion(), sessionsAndWaits()};
    return list;
}

const std::vector<std::string>& migrations(Dialect dialect) {
    // Both engines' scripts are made on the first call, whichever is asked for. Being static, they
    // outlive the call, which SqliteConnection::migrations() needs for the views it returns into
    // them.
    static const std::vector<std::string> sqlite = scriptsFor(Dialect::Sqlite);
    static const std::vector<std::string> postgres = scriptsFor(Dialect::Postgres);
    return dialect == Dialect::Sqlite ? sqlite : postgres;
}

// Replays the versions on copies, so the shared list stays as it is. SetToLaterOfNow is passed
// over, as it changes values and not columns.
std::vector<Table> tables() {
    std::vector<Table> list;
    for (const Version& version : versions()) {
        for (const Step& step : version) {
            if (const auto *created = std::get_if<CreateTable>(&step)) {
                list.push_back(created->table);
            } else if (const auto *added = std::get_if<AddColumn>(&step)) {
                const auto table = std::find_if(list.begin(), list.end(), [&](const Table& t) {
                    return t.name == added->table;
                });
                // tokens starts with hash, user_id and created_ms and gains used_ms as its fourth
                // column here. A column for a table that no earlier step created is dropped
                // without an error.
                if (table != list.end()) table->columns.push_back(added->column);
            }
        }
    }
    return list;
}

}  // namespace schema
