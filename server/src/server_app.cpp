#include "server_app.h"

#include "accounts.h"
#include "app_meta.h"
#include "attachments.h"
#include "router.h"
#include "server_context.h"
#include "sync.h"
#include "tickets.h"

#include <pthread.h>
#include <sys/resource.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>

int runServer(const Config& config) {
    // Signals go to one waiting thread instead of interrupting a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Every connection is a descriptor: take what the system allows rather
    // than the 1,024 a shell's soft limit leaves.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    ServerContext context(config);
    ConnectionLimits limits;
    limits.workers = config.threads;
    limits.maxConnectionsPerIp = config.maxConnectionsPerIp;
    limits.maxBodyBytes = config.maxBodyBytes;
    HttpServer server(limits);

    Router router(server, context);
    registerAccountRoutes(router);
    registerSyncRoutes(router);
    registerAttachmentRoutes(router);
    registerTicketRoutes(router);
    registerMetaRoutes(router);

    const int port = server.bind(config.host, config.port);
    if (port < 0) {
        std::cerr << "korvalt-server: cannot listen on " << config.host << ':' << config.port
                  << std::endl;
        return 1;
    }
    if (!server.start()) {
        std::cerr << "korvalt-server: cannot serve on " << config.host << ':' << port << std::endl;
        return 1;
    }
    std::cout << "korvalt-server listening on http://" << config.host << ':' << port << std::endl;
    std::cout << "korvalt-server: data in " << config.dataDir << ", mail outbox " << config.dataDir
              << "/outbox.jsonl" << std::endl;

    // On a signal: stop accepting, let running requests finish (their
    // commits are what a client may already count on), close the
    // connections without waiting for idle keep-alive ones to time out, and
    // leave through the normal exit: the server, the database and the files
    // are closed by their destructors.
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (!server.stop(std::chrono::seconds(10))) {
        // A route still runs on a worker and holds the database: closing
        // it under the route would be worse than leaving at once. What that
        // request had not committed is rolled back by the database.
        std::cerr << "korvalt-server: a request did not finish in time; stopped without it"
                  << std::endl;
        std::_Exit(1);
    }
    std::cout << "korvalt-server stopped" << std::endl;
    return 0;
}
