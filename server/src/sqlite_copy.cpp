#include "sqlite_copy.h"

#include "utf8_text.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace {

// A table and its columns: 'i' a whole number, 't' a text, 'b' bytes.
struct Table {
    const char *name;
    std::vector<std::pair<const char *, char>> columns;
    // The identity column whose sequence must go on after the copied ids.
    const char *identity = nullptr;
};

const std::vector<Table>& tables() {
    static const std::vector<Table> list = {
        {"users",
         {{"id", 'i'},
          {"email", 't'},
          {"mobile", 't'},
          {"first_name", 't'},
          {"last_name", 't'},
          {"locale", 't'},
          {"job_title", 't'},
          {"password_hash", 't'},
          {"verified", 'i'},
          {"two_factor", 'i'},
          {"bank_holder_name", 't'},
          {"bank_name", 't'},
          {"bank_card_number", 't'},
          {"bank_sheba", 't'},
          {"disabled", 'i'},
          {"disabled_reason", 't'},
          {"last_seq", 'i'},
          {"created_ms", 'i'}},
         "id"},
        {"tokens", {{"hash", 'b'}, {"user_id", 'i'}, {"created_ms", 'i'}, {"used_ms", 'i'}}},
        {"codes",
         {{"user_id", 'i'},
          {"purpose", 't'},
          {"code_hash", 'b'},
          {"expires_ms", 'i'},
          {"attempts", 'i'}}},
        {"sign_in_attempts", {{"id", 'i'}, {"key", 't'}, {"at_ms", 'i'}}, "id"},
        {"sign_in_waits", {{"key", 't'}, {"strikes", 'i'}, {"since_ms", 'i'}, {"until_ms", 'i'}}},
        {"code_failures", {{"user_id", 'i'}, {"purpose", 't'}, {"at_ms", 'i'}}},
        {"records",
         {{"id", 'i'},
          {"user_id", 'i'},
          {"collection", 'i'},
          {"uuid", 't'},
          {"payload", 't'},
          {"updated_ms", 'i'},
          {"deleted", 'i'},
          {"seq", 'i'}},
         "id"},
        {"attachments",
         {{"user_id", 'i'},
          {"uuid", 't'},
          {"owner_uuid", 't'},
          {"name", 't'},
          {"mime", 't'},
          {"size", 'i'},
          {"file_id", 't'},
          {"created_ms", 'i'}}},
        {"tickets",
         {{"id", 'i'},
          {"user_id", 'i'},
          {"subject", 't'},
          {"category", 't'},
          {"priority", 't'},
          {"status", 't'},
          {"unread", 'i'},
          {"created_ms", 'i'},
          {"last_message_ms", 'i'}},
         "id"},
        {"ticket_messages",
         {{"id", 'i'}, {"ticket_id", 'i'}, {"from_admin", 'i'}, {"body", 't'}, {"created_ms", 'i'}},
         "id"},
        {"ticket_attachments",
         {{"id", 'i'},
          {"message_id", 'i'},
          {"ticket_id", 'i'},
          {"user_id", 'i'},
          {"name", 't'},
          {"mime", 't'},
          {"size", 'i'},
          {"file_id", 't'}},
         "id"},
        {"app_meta", {{"key", 't'}, {"value", 't'}}},
    };
    return list;
}

std::int64_t copyTable(Connection& source, Connection& target, const Table& table) {
    std::string names;
    std::string marks;
    for (const auto& [column, kind] : table.columns) {
        names += (names.empty() ? "" : ", ") + std::string(column);
        marks += marks.empty() ? "?" : ", ?";
    }
    // Table and column names come from the fixed list above.
    Statement read = source.prepare("SELECT " + names + " FROM " + table.name);
    Statement write = target.prepare("INSERT INTO " + std::string(table.name) + " (" + names +
                                     ") VALUES (" + marks + ")");
    std::int64_t rows = 0;
    while (read.step()) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const int column = static_cast<int>(i);
            const int index = column + 1;
            if (read.isNull(column))
                write.bindNull(index);
            else if (table.columns[i].second == 'i')
                write.bind(index, read.integer(column));
            else if (table.columns[i].second == 'b')
                write.bindBlob(index, read.text(column));
            else if (const std::string text = read.text(column); isStorableText(text))
                write.bind(index, text);
            else
                // SQLite keeps such bytes as given; PostgreSQL would refuse
                // them or cut the text at a NUL. Nothing is copied then.
                throw std::invalid_argument(
                    std::string(table.name) + "." + table.columns[i].first + " of row " +
                    std::to_string(rows + 1) +
                    " holds text that is not UTF-8 or has a NUL; PostgreSQL cannot keep it");
        }
        write.run();
        write.reset();
        ++rows;
    }
    if (table.identity) {
        // New rows continue after the highest copied id.
        target
            .prepare("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(" +
                     std::string(table.identity) + "), 0) + 1, false) FROM " + table.name)
            .bind(1, table.name)
            .bind(2, table.identity)
            .run();
    }
    return rows;
}

std::int64_t copyFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(from)) return 0;
    fs::create_directories(to);
    if (fs::equivalent(from, to)) return 0;
    std::int64_t copied = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::skip_existing);
        ++copied;
    }
    return copied;
}

}  // namespace

void copyFromSqlite(Connection& target, const std::string& sqliteDataDir,
                    const std::string& targetDataDir) {
    const std::string path = sqliteDataDir + "/korvalt.db";
    if (!std::filesystem::is_regular_file(path)) throw CopyRefused("no SQLite database at " + path);
    // Opening brings an older file's schema up to date first.
    Database sourceDatabase(path);
    auto source = sourceDatabase.connect();

    Transaction read(*source, Transaction::Mode::Read);
    Transaction write(target, Transaction::Mode::Write);
    target.lockKey("schema");
    // Into an empty database only: rows already there would mix two
    // installations, or clash with the copied ones.
    for (const Table& table : tables()) {
        Statement rows = target.prepare("SELECT COUNT(*) FROM (SELECT 1 FROM " +
                                        std::string(table.name) + " LIMIT 1) AS one");
        rows.step();
        if (rows.integer(0) == 0) continue;
        const std::string_view name = table.name;
        const std::string what = name == "users"      ? "accounts"
                                 : name == "app_meta" ? "update metadata (from admin set-meta)"
                                                      : "rows in " + std::string(name);
        throw CopyRefused("the PostgreSQL database already holds " + what +
                          "; copy into an empty one (and run set-meta after the copy)");
    }
    for (const Table& table : tables()) {
        const std::int64_t rows = copyTable(*source, target, table);
        std::cout << table.name << ": " << rows << " rows\n";
    }
    write.commit();
    read.commit();
    const std::int64_t files = copyFiles(std::filesystem::path(sqliteDataDir) / "files",
                                         std::filesystem::path(targetDataDir) / "files");
    std::cout << "files: " << files << " copied" << std::endl;
}
