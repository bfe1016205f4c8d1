#include "server_app.h"

#include "accounts.h"
#include "app_meta.h"
#include "attachments.h"
#include "connection_gate.h"
#include "router.h"
#include "server_context.h"
#include "sync.h"
#include "tickets.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

std::string messageForStatus(int status) {
    switch (status) {
        case 400:
            return "bad_request";
        case 404:
            return "not_found";
        case 405:
            return "method_not_allowed";
        case 413:
            return "payload_too_large";
        case 414:
            return "uri_too_long";
        case 431:
            return "headers_too_large";
        default:
            return status >= 500 ? "server_error" : "error";
    }
}

}  // namespace

int runServer(const Config& config) {
    // Signals go to one waiting thread instead of interrupting a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServerContext context(config);
    GateLimits limits;
    limits.threads = config.threads;
    limits.maxConnectionsPerIp = config.maxConnectionsPerIp;
    GatedServer server(limits);
    server.set_payload_max_length(config.maxBodyBytes);
    server.set_read_timeout(30, 0);
    server.set_write_timeout(30, 0);
    server.set_keep_alive_max_count(limits.keepAliveRequests);
    server.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits.idleTime).count());
    // SO_REUSEADDR lets a restart bind while old connections linger; not
    // httplib's SO_REUSEPORT, which would let a second process (a server
    // started twice, another program of the same user) share the port and
    // take half of its connections instead of failing to start.
    // Replies go out as a header write and a body write; without NODELAY a
    // short body waits for the client's delayed ACK (about 40 ms a reply).
    // Accepted sockets inherit the options from the listening one.
    server.set_socket_options([](socket_t sock) {
        const int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    });

    // A declared body over the limit is refused before any route sees the
    // request; its bytes stay unread, so the connection closes after the reply.
    const std::size_t maxBody = config.maxBodyBytes;
    server.set_pre_routing_handler([maxBody](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
        const std::string declared = req.get_header_value("Content-Length");
        std::size_t used = 0;
        unsigned long long length = 0;
        try {
            length = std::stoull(declared, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == declared.size() && used > 0 && length <= maxBody)
            return httplib::Server::HandlerResponse::Unhandled;
        GatedServer::closeAfterReply();
        res.set_header("Connection", "close");
        if (used != declared.size() || used == 0) {
            sendJson(res, 400, Json{{"message", "bad_request"}});
            return httplib::Server::HandlerResponse::Handled;
        }
        sendJson(res, 413, payloadTooLarge());
        return httplib::Server::HandlerResponse::Handled;
    });

    // Every failure is a JSON object, also those httplib answers by itself.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            // What httplib refused itself (a body over the limit, a bad
            // request) may have left bytes unread.
            if (res.status == 413 || res.status == 400) {
                GatedServer::closeAfterReply();
                res.set_header("Connection", "close");
            }
            sendJson(res, res.status,
                     res.status == 413 ? payloadTooLarge()
                                       : Json{{"message", messageForStatus(res.status)}});
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::cerr << "korvalt-server: " << req.method << ' ' << req.path
                          << " failed: " << e.what() << std::endl;
            } catch (...) {
                std::cerr << "korvalt-server: " << req.method << ' ' << req.path << " failed"
                          << std::endl;
            }
            sendJson(res, 500, Json{{"message", "server_error"}});
        });

    Router router(server, context);
    registerAccountRoutes(router);
    registerSyncRoutes(router);
    registerAttachmentRoutes(router);
    registerTicketRoutes(router);
    registerMetaRoutes(router);

    int port = config.port;
    if (port == 0) {
        port = server.bind_to_any_port(config.host);
        if (port < 0) {
            std::cerr << "korvalt-server: cannot listen on " << config.host << std::endl;
            return 1;
        }
    } else if (!server.bind_to_port(config.host, port)) {
        std::cerr << "korvalt-server: cannot listen on " << config.host << ':' << port << std::endl;
        return 1;
    }
    std::cout << "korvalt-server listening on http://" << config.host << ':' << port << std::endl;
    std::cout << "korvalt-server: data in " << config.dataDir << ", mail outbox " << config.dataDir
              << "/outbox.jsonl" << std::endl;

    // On a signal: stop accepting, let running requests finish (their
    // commits are what a client may already count on), then leave without
    // waiting for idle keep-alive connections to time out.
    std::thread waiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (requestsInFlight() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::cout << "korvalt-server stopped" << std::endl;
        std::_Exit(0);
    });
    waiter.detach();
    const bool ok = server.listen_after_bind();
    return ok ? 0 : 1;
}
