#pragma once

#include "database.h"

#include <stdexcept>
#include <string>

// Why a copy did not start; the message says all (no usage follows it).
class CopyRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Moves a SQLite data directory's database into an empty PostgreSQL one:
// every table, row for row with the same ids, in one transaction, then the
// stored files into `targetDataDir`'s files folder (when it is another
// folder). Prints what it copied; throws CopyRefused when the source is
// missing or the target already holds rows (accounts, set-meta's metadata).
void copyFromSqlite(Connection& target, const std::string& sqliteDataDir,
                    const std::string& targetDataDir);
