#include "http_server.h"

#include "http_util.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A body may take 5 s plus a second per KiB, never more than the minute a
// client itself waits for a transfer.
constexpr auto kBodyBaseTime = std::chrono::seconds(5);
constexpr std::size_t kBodyBytesPerSecond = 1024;
constexpr auto kBodyMaxTime = std::chrono::seconds(60);
// A reply that makes no progress for this long is given up.
constexpr unsigned kWriteStallSeconds = 30;
// Room for a head somewhat over the cap, so that it is refused with our own
// JSON reply instead of libmicrohttpd's page; beyond this it refuses the head
// itself.
constexpr std::size_t kConnectionMemory = 128 * 1024;
// A body is read in steps of this much, not the library's 1 KiB.
constexpr std::size_t kReadIncrement = 32 * 1024;
constexpr int kPollingThreads = 4;
// A reply that fits a fresh socket's send buffer whatever the client does.
constexpr std::size_t kSmallReplyBytes = 8 * 1024;
// Open connections the server keeps at once, split evenly among the polling
// threads. libmicrohttpd's own default (FD_SETSIZE - 4, a quarter of it per
// thread) ends connections at once beyond it: behind nginx, whose every
// worker keeps connections of its own open, a busy hour reaches that.
constexpr unsigned kConnectionLimit = 16384;
// The longest path matched against the routes. Every route's path is far
// shorter, and the matcher's depth grows with the path's length: a path of
// the whole head would run a polling thread's stack out.
constexpr std::size_t kMaxPathBytes = 2048;
// How long a connection over its address's cap may take to send the head
// that its refusal answers.
constexpr std::chrono::milliseconds kRefusedTime{1000};

std::int64_t nowTicks() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

std::int64_t ticksFrom(std::chrono::milliseconds delay) {
    return nowTicks() + delay.count();
}

std::string addressText(const sockaddr *addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!addr) return {};
    if (addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(addr)->sin_addr, text,
                  sizeof text);
    else if (addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(addr)->sin6_addr, text,
                  sizeof text);
    return text;
}

// A Content-Length value: digits only, nothing else, not beyond 64 bits.
std::optional<std::uint64_t> declaredLength(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// What a request gets that comes while the server stops: it was not run.
Json serverStopping() {
    return Json{{"message", "server_stopping"}};
}

// A fixed set of threads that run routes, fed in arrival order.
class WorkerPool {
  public:
    explicit WorkerPool(int count) {
        for (int i = 0; i < std::max(count, 1); ++i) m_threads.emplace_back([this] { work(); });
    }
    ~WorkerPool() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (auto& thread : m_threads) thread.join();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_ready.notify_one();
    }

  private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

struct Route {
    std::string method;
    std::regex pattern;
    bool takesBody = false;
    HttpServer::Handler handler;
};

enum class Stage { Head, Body, Running, Answered };

// One request on a connection, from its first line to its reply.
struct Exchange {
    Stage stage = Stage::Head;
    Request request;
    Response response;
    const Route *route = nullptr;
    std::size_t received = 0;
    // The connection ends after this reply (ours said so, or the client's
    // request did).
    bool closing = false;
    // Handed to a route: counted in Impl::handed until its reply is done.
    bool handed = false;
};

struct ClientConnection {
    int fd = -1;
    std::string ip;
    bool counted = false;  // holds one of its address's places
    bool overCap = false;  // its address had all its places: refused
    bool firstRequest = true;
    std::size_t served = 0;
    // Steady-clock milliseconds by which the current phase must end; 0: none.
    std::atomic<std::int64_t> deadline{0};
    Exchange exchange;
};

}  // namespace

struct HttpServer::Impl {
    explicit Impl(ConnectionLimits l) : limits(l), workers(l.workers) {}

    ConnectionLimits limits;
    std::vector<Route> routes;
    WorkerPool workers;
    MHD_Daemon *daemon = nullptr;
    int listenFd = -1;

    // Every open connection, for the watchdog that ends those out of time.
    std::mutex connectionsMutex;
    std::unordered_set<ClientConnection *> connections;
    std::unordered_map<std::string, int> perIp;
    std::atomic<bool> watching{true};
    std::thread watchdog;

    // Set by stop(): no request reaches a route any more.
    std::atomic<bool> stopping{false};
    // Requests handed to a route whose reply is not done yet, and of those
    // the ones whose worker job has not ended (it still resumes its
    // connection, so the daemon must outlive it).
    std::atomic<int> handed{0};
    std::atomic<int> running{0};

    void watch();
    // Takes one of the connection's address's places if one is free.
    bool takePlace(ClientConnection& conn);
    void releasePlace(ClientConnection& conn);

    static void notifyConnection(void *cls, MHD_Connection *connection, void **socketContext,
                                 MHD_ConnectionNotificationCode code);
    static void *requestStarted(void *cls, const char *uri, MHD_Connection *connection);
    static MHD_Result onRequest(void *cls, MHD_Connection *connection, const char *url,
                                const char *method, const char *version, const char *uploadData,
                                std::size_t *uploadDataSize, void **requestContext);
    static void requestCompleted(void *cls, MHD_Connection *connection, void **requestContext,
                                 MHD_RequestTerminationCode code);
    static std::size_t keepEscapes(void *, MHD_Connection *, char *text) {
        return std::strlen(text);
    }

    MHD_Result begin(MHD_Connection *connection, ClientConnection& conn, Exchange& ex,
                     const char *url, const char *method);
    MHD_Result dispatch(MHD_Connection *connection, ClientConnection& conn, Exchange& ex);
    MHD_Result answer(MHD_Connection *connection, ClientConnection& conn, Exchange& ex, bool close);
    // A refusal closes the connection: what follows it cannot be told
    // apart from the body it did not read.
    MHD_Result refuse(MHD_Connection *connection, ClientConnection& conn, Exchange& ex, int status,
                      const Json& body);
    MHD_Result reply(MHD_Connection *connection, ClientConnection& conn, Exchange& ex, int status,
                     const Json& body, bool close);
};

HttpServer::HttpServer(ConnectionLimits limits) : m(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() {
    if (m->daemon) MHD_stop_daemon(m->daemon);
    m->watching = false;
    if (m->watchdog.joinable()) m->watchdog.join();
    if (m->listenFd >= 0) ::close(m->listenFd);
}

void HttpServer::route(const std::string& method, const std::string& pattern, bool takesBody,
                       Handler handler) {
    m->routes.push_back(Route{method, std::regex(pattern), takesBody, std::move(handler)});
}

int HttpServer::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    int fd = -1;
    for (addrinfo *at = found; at && fd < 0; at = at->ai_next) {
        fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      at->ai_protocol);
        if (fd < 0) continue;
        // SO_REUSEADDR lets a restart bind while old connections linger; not
        // SO_REUSEPORT, which would let a second process (a server started
        // twice, another program of the same user) share the port and take
        // half of its connections instead of failing to start.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    m->listenFd = fd;
    if (bound.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
}

bool HttpServer::start() {
    Impl *impl = m.get();
    const unsigned threads = kPollingThreads;
    // clang-format off
    m->daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
        &Impl::onRequest, impl,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(m->listenFd),
        MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_MEMORY_INCREMENT, kReadIncrement,
        MHD_OPTION_CONNECTION_TIMEOUT, kWriteStallSeconds,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::notifyConnection, impl,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::requestStarted, impl,
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::requestCompleted, impl,
        MHD_OPTION_UNESCAPE_CALLBACK, &Impl::keepEscapes, impl,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_END);
    // clang-format on
    if (!m->daemon) return false;
    m->watchdog = std::thread([impl] { impl->watch(); });
    return true;
}

bool HttpServer::stop(std::chrono::milliseconds grace) {
    if (!m->daemon) return true;
    // Seen by every dispatch() that has not counted itself in yet; one that
    // has is waited for below.
    m->stopping = true;
    const MHD_socket fd = MHD_quiesce_daemon(m->daemon);
    if (fd != MHD_INVALID_SOCKET && fd == m->listenFd) {
        ::close(fd);
        m->listenFd = -1;
    }
    const auto deadline = Clock::now() + grace;
    while ((m->handed > 0 || m->running > 0) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (m->running > 0) return false;
    // Replies still going out to a slow reader are cut here.
    MHD_stop_daemon(m->daemon);
    m->daemon = nullptr;
    return true;
}

// Ends connections whose head, body or keep-alive wait ran out of time: the
// socket is shut down, so libmicrohttpd sees it end and closes it. A
// connection leaves the set before its socket is closed, so a reused
// descriptor is never touched.
void HttpServer::Impl::watch() {
    while (watching) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::int64_t now = nowTicks();
        std::lock_guard lock(connectionsMutex);
        for (ClientConnection *conn : connections) {
            const std::int64_t due = conn->deadline.load();
            if (due == 0 || due > now) continue;
            conn->deadline = 0;
            ::shutdown(conn->fd, SHUT_RDWR);
        }
    }
}

void HttpServer::Impl::notifyConnection(void *cls, MHD_Connection *connection, void **socketContext,
                                        MHD_ConnectionNotificationCode code) {
    auto *impl = static_cast<Impl *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto *conn = new ClientConnection;
        const MHD_ConnectionInfo *fd =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const MHD_ConnectionInfo *addr =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        conn->fd = fd ? fd->connect_fd : -1;
        conn->ip = addr ? addressText(addr->client_addr) : std::string();
        // Silence counts: the first request's head is due from the accept on.
        conn->deadline = ticksFrom(impl->limits.headerTime);
        // A short reply must not wait for the client's delayed ACK.
        const int on = 1;
        ::setsockopt(conn->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (impl->limits.maxConnectionsPerIp > 0 && !impl->takePlace(*conn)) {
            // Answered 503 if its head comes at once and no place came free
            // meanwhile, else soon dropped.
            conn->overCap = true;
            conn->deadline = ticksFrom(kRefusedTime);
        }
        std::lock_guard lock(impl->connectionsMutex);
        impl->connections.insert(conn);
        *socketContext = conn;
        return;
    }
    auto *conn = static_cast<ClientConnection *>(*socketContext);
    if (!conn) return;
    impl->releasePlace(*conn);
    {
        std::lock_guard lock(impl->connectionsMutex);
        impl->connections.erase(conn);
    }
    delete conn;
    *socketContext = nullptr;
}

bool HttpServer::Impl::takePlace(ClientConnection& conn) {
    std::lock_guard lock(connectionsMutex);
    int& open = perIp[conn.ip];
    if (open >= limits.maxConnectionsPerIp) return false;
    ++open;
    conn.counted = true;
    return true;
}

void HttpServer::Impl::releasePlace(ClientConnection& conn) {
    std::lock_guard lock(connectionsMutex);
    if (!conn.counted) return;
    conn.counted = false;
    const auto it = perIp.find(conn.ip);
    if (it != perIp.end() && --it->second <= 0) perIp.erase(it);
}

void *HttpServer::Impl::requestStarted(void *cls, const char *, MHD_Connection *connection) {
    auto *impl = static_cast<Impl *>(cls);
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto *conn = info ? static_cast<ClientConnection *>(info->socket_context) : nullptr;
    if (!conn) return nullptr;
    // A kept-alive connection's next head is due from its first line on.
    if (!conn->firstRequest) conn->deadline = ticksFrom(impl->limits.headerTime);
    conn->firstRequest = false;
    conn->exchange = Exchange{};
    return conn;
}

void HttpServer::Impl::requestCompleted(void *cls, MHD_Connection *, void **requestContext,
                                        MHD_RequestTerminationCode) {
    auto *impl = static_cast<Impl *>(cls);
    auto *conn = static_cast<ClientConnection *>(*requestContext);
    if (!conn) return;
    // The reply is out and the connection ends now.
    if (conn->exchange.closing) impl->releasePlace(*conn);
    if (conn->exchange.handed) --impl->handed;
    ++conn->served;
    conn->exchange = Exchange{};
    conn->deadline = ticksFrom(impl->limits.idleTime);
}

MHD_Result HttpServer::Impl::onRequest(void *cls, MHD_Connection *connection, const char *url,
                                       const char *method, const char *, const char *uploadData,
                                       std::size_t *uploadDataSize, void **requestContext) {
    auto *impl = static_cast<Impl *>(cls);
    auto *conn = static_cast<ClientConnection *>(*requestContext);
    if (!conn) return MHD_NO;
    Exchange& ex = conn->exchange;
    switch (ex.stage) {
        case Stage::Head:
            return impl->begin(connection, *conn, ex, url, method);
        case Stage::Body:
            if (*uploadDataSize == 0) {
                if (ex.received > impl->limits.maxBodyBytes)
                    return impl->refuse(connection, *conn, ex, 413, payloadTooLarge());
                return impl->dispatch(connection, *conn, ex);
            }
            // A chunked body over the limit is dropped as it comes (a reply
            // cannot go out before the request has ended) and refused at
            // its end, still within the body's time.
            ex.received += *uploadDataSize;
            if (ex.received > impl->limits.maxBodyBytes)
                std::string().swap(ex.request.body);
            else
                ex.request.body.append(uploadData, *uploadDataSize);
            *uploadDataSize = 0;
            return MHD_YES;
        case Stage::Running:
            // Called again once the worker resumed the connection.
            conn->deadline = 0;
            return impl->answer(connection, *conn, ex, false);
        case Stage::Answered:
            // The rest of a refused body: dropped, the connection closes.
            *uploadDataSize = 0;
            return MHD_YES;
    }
    return MHD_NO;
}

MHD_Result HttpServer::Impl::begin(MHD_Connection *connection, ClientConnection& conn, Exchange& ex,
                                   const char *url, const char *method) {
    Request& request = ex.request;
    request.method = method;
    request.path = percentDecoded(url);
    request.remote_addr = conn.ip;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void *cls, MHD_ValueKind, const char *key, const char *value) {
            static_cast<Request *>(cls)->headers.emplace(key, value ? value : "");
            return MHD_YES;
        },
        &request);

    // A connection of the address may have ended since this one was
    // accepted without its polling thread having counted it out yet.
    if (conn.overCap && takePlace(conn)) conn.overCap = false;
    if (conn.overCap)
        return refuse(connection, conn, ex, 503, Json{{"message", "too_many_connections"}});
    if (stopping) return refuse(connection, conn, ex, 503, serverStopping());
    for (const auto& [name, value] : request.headers) {
        if (lowercase(name) == "connection" && lowercase(trimmed(value)) == "close")
            ex.closing = true;
    }

    const MHD_ConnectionInfo *size =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if ((size && size->header_size > limits.maxHeaderBytes) ||
        request.headers.size() > static_cast<std::size_t>(limits.maxHeaderLines))
        return refuse(connection, conn, ex, 431, Json{{"message", "headers_too_large"}});

    // Exactly one way to find where the body ends, or none at all. A header
    // name that is not a plain token ("Content-Length :") might be read as a
    // length by a proxy in front and not here.
    const Json badRequest{{"message", "bad_request"}};
    for (const auto& header : request.headers) {
        if (header.first.empty() ||
            !std::all_of(header.first.begin(), header.first.end(), isTokenChar))
            return refuse(connection, conn, ex, 400, badRequest);
    }
    // Nor two of the headers a request has one of: a second Authorization
    // or Host is what a request head left open for the next client's
    // request to complete would bring.
    for (const char *single : {"Authorization", "Host", "Content-Type"}) {
        if (request.headers.count(single) > 1) return refuse(connection, conn, ex, 400, badRequest);
    }
    const auto lengths = request.headers.equal_range("Content-Length");
    const auto codings = request.headers.equal_range("Transfer-Encoding");
    const auto lengthCount = std::distance(lengths.first, lengths.second);
    const auto codingCount = std::distance(codings.first, codings.second);
    if (lengthCount > 1 || codingCount > 1 || (lengthCount && codingCount))
        return refuse(connection, conn, ex, 400, badRequest);
    std::uint64_t length = 0;
    if (lengthCount) {
        const auto parsed = declaredLength(trimmed(lengths.first->second));
        if (!parsed) return refuse(connection, conn, ex, 400, badRequest);
        length = *parsed;
    }
    const bool chunked = codingCount > 0;
    if (chunked && lowercase(trimmed(codings.first->second)) != "chunked")
        return refuse(connection, conn, ex, 400, badRequest);
    if (length > limits.maxBodyBytes) return refuse(connection, conn, ex, 413, payloadTooLarge());

    if (request.path.size() > kMaxPathBytes)
        return refuse(connection, conn, ex, 414, Json{{"message", "uri_too_long"}});

    const std::string_view verb = request.method;
    const std::string_view routeMethod = verb == "HEAD" ? "GET" : verb;
    for (const Route& route : routes) {
        if (route.method != routeMethod) continue;
        if (std::regex_match(request.path, request.matches, route.pattern)) {
            ex.route = &route;
            break;
        }
    }
    // GET, HEAD and OPTIONS never take a body, a DELETE only on a route
    // that reads one.
    const bool hasBody = chunked || length > 0;
    const bool bodiless =
        verb == "GET" || verb == "HEAD" || verb == "OPTIONS" || (ex.route && !ex.route->takesBody);
    if (hasBody && bodiless) return refuse(connection, conn, ex, 400, badRequest);
    if (!ex.route) return reply(connection, conn, ex, 404, Json{{"message", "not_found"}}, hasBody);

    ex.stage = Stage::Body;
    if (hasBody) {
        const auto allowed =
            chunked ? kBodyMaxTime
                    : std::min<std::chrono::seconds>(
                          kBodyMaxTime,
                          kBodyBaseTime + std::chrono::seconds(length / kBodyBytesPerSecond));
        conn.deadline = ticksFrom(allowed);
    } else {
        conn.deadline = 0;
    }
    return MHD_YES;
}

MHD_Result HttpServer::Impl::dispatch(MHD_Connection *connection, ClientConnection& conn,
                                      Exchange& ex) {
    // The whole request is here: nothing more is due from the client until
    // its reply is out, and the connection waits aside while the route runs.
    conn.deadline = 0;
    // Counted before the check, so that stop() either waits for this
    // request or this request sees that the server stops.
    ++handed;
    ++running;
    if (stopping) {
        --handed;
        --running;
        return refuse(connection, conn, ex, 503, serverStopping());
    }
    ex.handed = true;
    ex.stage = Stage::Running;
    MHD_suspend_connection(connection);
    workers.post([this, connection, &ex] {
        Request& request = ex.request;
        try {
            if (!request.is_multipart_form_data()) {
                ex.route->handler(request, ex.response);
            } else if (parseFormData(request.get_header_value("Content-Type"), request.body,
                                     request.files)) {
                std::string().swap(request.body);
                ex.route->handler(request, ex.response);
            } else {
                sendJson(ex.response, 400, Json{{"message", "bad_request"}});
            }
        } catch (...) {
            // The router answers a route's failures; only running out of
            // memory gets here, and the connection must still come back.
            ex.response = Response{};
            sendJson(ex.response, 500, Json{{"message", "server_error"}});
        }
        MHD_resume_connection(connection);
        --running;
    });
    return MHD_YES;
}

MHD_Result HttpServer::Impl::refuse(MHD_Connection *connection, ClientConnection& conn,
                                    Exchange& ex, int status, const Json& body) {
    return reply(connection, conn, ex, status, body, true);
}

MHD_Result HttpServer::Impl::reply(MHD_Connection *connection, ClientConnection& conn, Exchange& ex,
                                   int status, const Json& body, bool close) {
    ex.response = Response{};
    sendJson(ex.response, status, body);
    conn.deadline = 0;
    return answer(connection, conn, ex, close);
}

MHD_Result HttpServer::Impl::answer(MHD_Connection *connection, ClientConnection& conn,
                                    Exchange& ex, bool close) {
    ex.stage = Stage::Answered;
    auto *body = new std::string(std::move(ex.response.body));
    MHD_Response *response = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), [](void *cls) { delete static_cast<std::string *>(cls); },
        body);
    if (!response) {
        delete body;
        return MHD_NO;
    }
    for (const auto& [name, value] : ex.response.headers) {
        if (lowercase(name) == "content-length" || lowercase(name) == "connection") continue;
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    // A stopping server keeps no connection for a next request.
    if (close || stopping || conn.served + 1 >= limits.keepAliveRequests) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        ex.closing = true;
    }
    // The last reply of a connection, small enough to go whole into the
    // socket's buffer however slowly the client reads: the connection ends
    // as it goes out, so its place is free before the client can have the
    // reply and open its next connection. (A larger one keeps its place
    // until it is out.)
    if (ex.closing && body->size() <= kSmallReplyBytes) releasePlace(conn);
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(ex.response.status), response);
    MHD_destroy_response(response);
    return queued;
}
