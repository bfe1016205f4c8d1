#include "server_context.h"

#include "crypto.h"

#include <filesystem>

namespace {

// The data directory is made first: it holds the SQLite file, if that is
// the database, and the stored files either way.
std::string databaseIn(const Config& config) {
    std::filesystem::create_directories(config.dataDir);
    return databaseLocation(config);
}

}  // namespace

ServerContext::ServerContext(Config configuration)
    : config(std::move(configuration))
    , db(databaseIn(config),
         Database::PoolLimits{.size =
                                  config.databasePool > 0 ? config.databasePool : config.threads})
    , files(config.dataDir + "/files")
    , outbox(config.dataDir + "/outbox.jsonl")
    , decoyPasswordHash(
          crypto::hashPassword(crypto::newToken(), config.pwhashOps, config.pwhashMem)) {}
