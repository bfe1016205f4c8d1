#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The database's tables and how each version of the server changed them,
// written once. Each engine's migration scripts are made from this, so that
// a SQLite file and a PostgreSQL database hold the same tables with the same
// meaning; admin copy-from-sqlite reads its columns from here too.
namespace schema {

enum class Dialect { Sqlite, Postgres };

// What a column holds; each engine has its own name for the type.
enum class Type {
    // A count, a 0/1 flag or a collection's number: INTEGER in both.
    Integer,
    // Ids, times in milliseconds, sizes and sequence numbers: 64-bit.
    BigInt,
    Text,
    // Hashes: BLOB, BYTEA.
    Bytes,
    // The row's id, handed out by the database (SQLite's rowid).
    RowId,
    // The same, but never handed out twice, not even after the newest row
    // was deleted (SQLite's AUTOINCREMENT; PostgreSQL's identity is so anyway).
    CountingId,
};

struct Column {
    std::string_view name;
    Type type;
    // What follows the type, written alike in both engines ("NOT NULL DEFAULT 0").
    std::string_view rules = {};
};

struct Index {
    std::string_view name;
    // "user_id, seq"
    std::string_view columns;
};

struct Table {
    std::string_view name;
    std::vector<Column> columns;
    // Keys over several columns: "PRIMARY KEY (user_id, purpose)".
    std::vector<std::string_view> keys = {};
    std::vector<Index> indexes = {};
};

// The changes one version makes, in order.
struct CreateTable {
    Table table;
};
struct AddColumn {
    std::string_view table;
    Column column;
};
// Sets `column` of every row to the later of its `from` column and the time
// of the upgrade, in milliseconds.
struct SetToLaterOfNow {
    std::string_view table;
    std::string_view column;
    std::string_view from;
};
using Step = std::variant<CreateTable, AddColumn, SetToLaterOfNow>;
using Version = std::vector<Step>;

// Version n is versions()[n - 1]; a database records the newest it has.
[[nodiscard]] const std::vector<Version>& versions();

// One script per version, for the engine: running scripts n + 1 onwards
// brings a database at version n up to date.
[[nodiscard]] const std::vector<std::string>& migrations(Dialect dialect);

// Every table as the newest version leaves it, in the order the versions
// made them; a column added later comes last in its table.
[[nodiscard]] std::vector<Table> tables();

}  // namespace schema
