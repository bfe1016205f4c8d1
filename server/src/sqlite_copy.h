#pragma once

#include "database.h"

#include <string>

// Moves a SQLite data directory's database into an empty PostgreSQL one:
// every table, row for row with the same ids, in one transaction, then the
// stored files into `targetDataDir`'s files folder (when it is another
// folder). Prints what it copied; throws std::invalid_argument when the
// source is missing or the target already holds accounts.
void copyFromSqlite(Connection& target, const std::string& sqliteDataDir,
                    const std::string& targetDataDir);
