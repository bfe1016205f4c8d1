#pragma once

#include "http_message.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// What one connection may cost the server before and while it is served.
struct ConnectionLimits {
    std::chrono::milliseconds headerTime{
        5000};  // from accept or a request's first line to its blank line
    std::chrono::milliseconds idleTime{5000};  // keep-alive wait for the next request
    std::size_t maxHeaderBytes = 16 * 1024;    // request line and headers together
    int maxHeaderLines = 100;
    int maxConnectionsPerIp = 8;  // 0: no cap (behind a proxy every peer is the proxy)
    std::size_t keepAliveRequests = 1000;
    std::size_t maxBodyBytes = 64 * 1024 * 1024;
    int workers = 32;  // threads that run routes
};

// The API's HTTP server on libmicrohttpd. A few polling threads read every
// connection's heads and bodies under the limits above; once a request is
// complete its connection is suspended and the route runs on one of our own
// workers, so neither a slow client nor a slow statement holds up the
// reading of other connections. A request's framing is never guessed: a body
// is read whole by its declared length or chunks, and anything that could be
// read two ways (two lengths, a length beside chunked coding, a body on a
// method that takes none) is refused and its connection closed.
class HttpServer {
  public:
    using Handler = std::function<void(const Request&, Response&)>;

    explicit HttpServer(ConnectionLimits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // `method` is GET (which also answers HEAD), POST, PUT or DELETE;
    // `pattern` a regular expression the whole decoded path must match.
    // A route that takes no body (every GET, a DELETE unless `takesBody`)
    // refuses a request that brings one.
    void route(const std::string& method, const std::string& pattern, bool takesBody,
               Handler handler);

    // Listens on host:port (0: any free port); the port, or -1.
    int bind(const std::string& host, int port);
    // Serves on background threads until stop().
    bool start();
    // Closes the listening socket and refuses new requests with 503
    // "server_stopping"; the requests already handed to a route run to their
    // end and their replies go out, for at most `grace`. Then every
    // connection is closed. False when a route was still running at the end:
    // what it uses must then outlive it, and the process can only leave.
    bool stop(std::chrono::milliseconds grace);

  private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
