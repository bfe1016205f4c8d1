#include "server_context.h"

#include "crypto.h"

#include <filesystem>

namespace {

const std::string& ensureDir(const std::string& dir) {
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

ServerContext::ServerContext(Config configuration)
    : config(std::move(configuration))
    , db(ensureDir(config.dataDir) + "/korvalt.db")
    , files(config.dataDir + "/files")
    , outbox(config.dataDir + "/outbox.jsonl")
    , codeRequests(config.codeRequestsPerWindow, config.rateWindowMs)
    , decoyPasswordHash(
          crypto::hashPassword(crypto::newToken(), config.pwhashOps, config.pwhashMem)) {}
