/*
 * Copies a SQLite data directory into PostgreSQL: first the rows of every schema table, then the
 * files in its "files" folder. The entry point opens the source, begins a transaction on each side
 * and refuses a target that already has users. It then hands each table to a helper that builds
 * its SQL from the schema's column list. All tables share one write transaction, so an exception
 * in any of them leaves no rows behind, and the files are touched only after the commit.
 */
#include "sqlite_copy.h"

#include "schema.h"
#include "utf8_text.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace {

// Returns the number of rows copied. Columns are named explicitly in both statements, so the
// physical column order of the two databases need not match. For columns a, b and c, `names`
// becomes "a, b, c" and `marks` "?, ?, ?".
std::int64_t copyTable(Connection& source, Connection& target, const schema::Table& table) {
    using enum schema::Type;
    const std::string name(table.name);
    std::string names;
    std::string marks;
    // The identity column, whose sequence must go on after the copied ids.
    std::string identity;
    for (const schema::Column& column : table.columns) {
        names += (names.empty() ? "" : ", ") + std::string(column.name);
        if (column.type == RowId || column.type == CountingId) identity = column.name;
        marks += marks.empty() ? "?" : ", ?";
    }
    // Table and column names come from the schema, never from the data.
    Statement read = source.prepare("SELECT " + names + " FROM " + name);
    Statement write =
        target.prepare("INSERT INTO " + name + " (" + names + ") VALUES (" + marks + ")");
    std::int64_t rows = 0;
    while (read.step()) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const int column = static_cast<int>(i);
            // Result columns count from 0, statement parameters from 1.
            const int index = column + 1;
            if (read.isNull(column))
                write.bindNull(index);
            else if (const schema::Type type = table.columns[i].type; type == Bytes)
                write.bindBlob(index, read.text(column));
            else if (type != Text)
                write.bind(index, read.integer(column));
            else if (const std::string text = read.text(column); isStorableText(text))
                write.bind(index, text);
            else
                // SQLite keeps such bytes as given; PostgreSQL would refuse
                // them or cut the text at a NUL. Nothing is copied then.
                throw std::invalid_argument(
                    name + "." + std::string(table.columns[i].name) + " of row " +
                    std::to_string(rows + 1) +
                    " holds text that is not UTF-8 or has a NUL; PostgreSQL cannot keep it");
        }
        write.run();
        write.reset();
        ++rows;
    }
    // The inserts carry explicit ids, which do not advance a PostgreSQL sequence. With `false`,
    // setval makes the next id exactly the given value: a highest id of 41 gives 42, an empty
    // table gives 1.
    if (!identity.empty()) {
        // New rows continue after the highest copied id.
        target
            .prepare("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(" + identity +
                     "), 0) + 1, false) FROM " + name)
            .bind(1, name)
            .bind(2, identity)
            .run();
    }
    return rows;
}

std::int64_t copyFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(from)) return 0;
    // Must come before the comparison below, since `equivalent` reports an error for a path that
    // does not exist.
    fs::create_directories(to);
    if (fs::equivalent(from, to)) return 0;
    std::int64_t copied = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        // A file already in the target keeps its content; without this option an existing name
        // would throw.
        fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::skip_existing);
        ++copied;
    }
    return copied;
}

}  // namespace

void copyFromSqlite(Connection& target, const std::string& sqliteDataDir,
                    const std::string& targetDataDir) {
    const std::string path = sqliteDataDir + "/korvalt.db";
    if (!std::filesystem::is_regular_file(path))
        throw std::invalid_argument("no SQLite database at " + path);
    // Opening brings an older file's schema up to date first.
    Database sourceDatabase(path);
    auto source = sourceDatabase.connect();

    // One read transaction spans all tables, so they are read from the same state of the source.
    Transaction read(*source, Transaction::Mode::Read);
    Transaction write(target, Transaction::Mode::Write);
    target.lockKey("schema");
    {
        Statement users = target.prepare("SELECT COUNT(*) FROM users");
        users.step();
        if (users.integer(0) > 0)
            throw std::invalid_argument(
                "the PostgreSQL database already holds accounts; copy into an empty one");
    }
    for (const schema::Table& table : schema::tables()) {
        const std::int64_t rows = copyTable(*source, target, table);
        std::cout << table.name << ": " << rows << " rows\n";
    }
    // A failure in the file copy below no longer undoes the rows.
    write.commit();
    read.commit();
    const std::int64_t files = copyFiles(std::filesystem::path(sqliteDataDir) / "files",
                                         std::filesystem::path(targetDataDir) / "files");
    std::cout << "files: " << files << " copied" << std::endl;
}
