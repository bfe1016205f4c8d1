/*
 * Keeps every HTTP connection on one poll thread until its request head is complete, then lends it
 * to a worker for that single request. The accept thread hands sockets to admit(), which queues
 * them in m_returned; waitLoop() collects them and reads, and examine() passes a finished head to
 * serve(). The worker puts a connection that goes on, or one still to be drained, back in
 * m_returned and wakes the poll thread. A Connection has one owner at a time, so its fields need
 * no lock; m_mutex guards m_returned, m_perIp and m_stopping.
 */
#include "connection_gate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReadTimeout = std::chrono::seconds(30);
constexpr int kWriteTimeoutMs = 30'000;
// A body may take 5 s plus a second per KiB, never more than the minute a
// client itself waits for a transfer.
constexpr auto kBodyBaseTime = std::chrono::seconds(5);
constexpr std::size_t kBodyBytesPerSecond = 1024;
constexpr auto kBodyMaxTime = std::chrono::seconds(60);
// A refused connection is drained a little so the refusal is read, not reset.
constexpr auto kLingerTime = std::chrono::seconds(2);

// Set by a handler through closeAfterReply() and read by serve() once process_request() returns,
// both on the same worker thread.
thread_local bool t_closeAfterReply = false;

// Hands the accepted socket straight back to the accept thread: the gate
// decides which thread serves it and when.
class InlineQueue : public httplib::TaskQueue {
  public:
    // Runs the job on the accept thread, where it ends in admit(). It has to stay quick, as no
    // other connection is accepted meanwhile.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

std::string peerAddress(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&addr)->sin_addr, text, sizeof text);
    else if (addr.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_addr, text, sizeof text);
    return text;
}

// The message goes into the JSON unescaped, so it must be a plain literal. The send must not
// block: admit() calls this with m_mutex held, and examine() calls it on the poll thread.
void sendRefusal(int fd, int status, const char *reason, const char *message) {
    const std::string body = std::string("{\"message\":\"") + message + "\"}";
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                              "\r\nContent-Type: application/json; charset=utf-8\r\n"
                              "Content-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    [[maybe_unused]] const ssize_t sent =
        ::send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Never negative, because poll() takes a negative timeout as no limit. A time already past gives
// 0, which checks once without waiting.
int waitMs(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Only sizes the body deadline in serve(). The search includes the line break before the name, so
// X-Content-Length does not match. No header or no number gives nullopt.
std::optional<std::size_t> contentLength(const std::string& head) {
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return std::nullopt;
    const char *p = lower.c_str() + at + 17;
    while (*p == ' ' || *p == '\t') ++p;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(p, &end, 10);
    if (end == p) return std::nullopt;
    return static_cast<std::size_t>(value);
}

// The request head the gate already read, then the socket; the body must
// arrive before its deadline, however it trickles in.
class GateStream : public httplib::Stream {
  public:
    GateStream(int fd, std::string prefix, Clock::time_point bodyDeadline)
        : m_fd(fd), m_prefix(std::move(prefix)), m_deadline(bodyDeadline) {}

    // Bytes already held count as readable: poll() sees only the socket and would wait for data
    // that was taken off it earlier.
    bool is_readable() const override {
        return m_offset < m_prefix.size() || m_aheadAt < m_aheadEnd ||
               waitFor(POLLIN, readWaitMs());
    }
    bool is_writable() const override { return waitFor(POLLOUT, kWriteTimeoutMs); }

    // Hands out the gate's prefix first, then the read-ahead block, and receives only when both
    // are used up, so bytes keep their order. A result of 0 is the peer's close, -1 a timeout or
    // an error.
    ssize_t read(char *ptr, size_t size) override {
        if (m_offset < m_prefix.size()) {
            const std::size_t n = std::min(size, m_prefix.size() - m_offset);
            std::memcpy(ptr, m_prefix.data() + m_offset, n);
            m_offset += n;
            return static_cast<ssize_t>(n);
        }
        // The HTTP library asks for a few KiB at a time; one receive takes
        // whatever has arrived, so a large body costs a few calls, not one
        // wait and one call per 4 KiB.
        if (m_aheadAt == m_aheadEnd) {
            if (!waitFor(POLLIN, readWaitMs())) return -1;
            if (!m_ahead) m_ahead = std::make_unique<char[]>(kReadAhead);
            ssize_t n;
            do {
                n = ::recv(m_fd, m_ahead.get(), kReadAhead, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            m_aheadAt = 0;
            m_aheadEnd = static_cast<std::size_t>(n);
        }
        const std::size_t n = std::min(size, m_aheadEnd - m_aheadAt);
        std::memcpy(ptr, m_ahead.get() + m_aheadAt, n);
        m_aheadAt += n;
        return static_cast<ssize_t>(n);
    }

    // One send, which may take only part of the data; the result tells how much. MSG_NOSIGNAL
    // turns a vanished peer into an error instead of a SIGPIPE, which by default ends the process.
    ssize_t write(const char *ptr, size_t size) override {
        if (!waitFor(POLLOUT, kWriteTimeoutMs)) return -1;
        ssize_t n;
        do {
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(false, ip, port);
    }
    socket_t socket() const override { return m_fd; }

    // What was read ahead of this request: the start of a pipelined next one.
    std::string leftover() const {
        // The unread prefix arrived before anything in the read-ahead block, so it goes first.
        std::string rest = m_prefix.substr(std::min(m_offset, m_prefix.size()));
        if (m_aheadAt < m_aheadEnd) rest.append(m_ahead.get() + m_aheadAt, m_aheadEnd - m_aheadAt);
        return rest;
    }

  private:
    // The deadline is fixed for the whole body, so trickling bytes do not extend it: with 50 s
    // left one wait lasts at most 30 s, with 12 s left at most 12 s.
    int readWaitMs() const {
        return std::min(waitMs(m_deadline), static_cast<int>(kReadTimeout.count() * 1000));
    }
    bool waitFor(short events, int ms) const {
        pollfd p{m_fd, events, 0};
        int rc;
        do {
            rc = ::poll(&p, 1, ms);
        } while (rc < 0 && errno == EINTR);
        // A hang-up or error counts as ready, so that the next recv() or send() reports it instead
        // of this looking like a timeout.
        return rc > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
    void address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int rc = remote ? getpeername(m_fd, reinterpret_cast<sockaddr *>(&addr), &len)
                              : getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        if (rc != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto *in = reinterpret_cast<sockaddr_in *>(&addr);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto *in = reinterpret_cast<sockaddr_in6 *>(&addr);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    static constexpr std::size_t kReadAhead = 64 * 1024;

    int m_fd;
    std::string m_prefix;
    std::size_t m_offset = 0;
    // Read from the socket beyond what the library asked for yet.
    std::unique_ptr<char[]> m_ahead;
    std::size_t m_aheadAt = 0;
    std::size_t m_aheadEnd = 0;
    Clock::time_point m_deadline;
};

}  // namespace

// One accepted socket and its state. The deadline means something different in each: the head is
// due, the idle wait is over, or draining ends.
struct GatedServer::Connection {
    int fd = -1;
    // Key of its count in m_perIp; admit() empties it on a refusal so that close() takes nothing
    // off the count.
    std::string ip;
    std::string buffer;  // bytes of the next request read so far
    Clock::time_point deadline;
    bool idle = false;       // waiting for the first byte of a kept-alive request
    bool lingering = false;  // refused: read and dropped until the peer closes
    std::size_t served = 0;
};

GatedServer::GatedServer(GateLimits limits) : m_limits(limits) {
    new_task_queue = [] { return new InlineQueue; };
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) throw std::runtime_error("eventfd: " + std::string(std::strerror(errno)));
    m_workers = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(m_limits.threads));
    // Started last, because the loop uses the wake descriptor and the workers from its first
    // round.
    m_waiter = std::thread([this] { waitLoop(); });
}

// The order matters. The poll thread stops first, so it gives the pool no more work; the pool then
// finishes its jobs, which still push to m_returned and write to m_wakeFd. Only after that can the
// remaining sockets and the descriptor be closed.
GatedServer::~GatedServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    m_waiter.join();
    m_workers->shutdown();
    for (auto& conn : m_returned) ::close(conn->fd);
    ::close(m_wakeFd);
}

void GatedServer::closeAfterReply() {
    t_closeAfterReply = true;
}

bool GatedServer::process_and_close_socket(socket_t sock) {
    admit(sock);
    return true;
}

// Called after the change it announces. The eventfd counter keeps the signal, so a wake that comes
// just before poll() makes that poll return at once.
void GatedServer::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void GatedServer::admit(int fd) {
    auto conn = std::make_unique<Connection>();
    conn->fd = fd;
    conn->ip = peerAddress(fd);
    // Silence counts: the first request's head is due from the accept on.
    conn->deadline = Clock::now() + m_limits.headerTime;
    {
        std::lock_guard lock(m_mutex);
        int& open = m_perIp[conn->ip];
        // With a cap of 8, the ninth open connection from one address is refused.
        if (m_limits.maxConnectionsPerIp > 0 && open >= m_limits.maxConnectionsPerIp) {
            if (open == 0) m_perIp.erase(conn->ip);
            sendRefusal(fd, 503, "Service Unavailable", "too_many_connections");
            conn->lingering = true;
            conn->deadline = Clock::now() + kLingerTime;
            conn->ip.clear();  // not counted
            ::shutdown(fd, SHUT_WR);
        } else {
            ++open;
        }
        // A refused connection is queued too: the poll thread drains and closes it.
        m_returned.push_back(std::move(conn));
    }
    wake();
}

// Unlike a bare ::close(), this also gives back the address's place in m_perIp. It takes m_mutex
// itself, so the caller must not hold it.
void GatedServer::close(std::unique_ptr<Connection> conn) {
    ::close(conn->fd);
    if (conn->ip.empty()) return;
    std::lock_guard lock(m_mutex);
    const auto it = m_perIp.find(conn->ip);
    if (it != m_perIp.end() && --it->second <= 0) m_perIp.erase(it);
}

// Only a complete head within the caps returns true, and conn is then null. A refused connection
// stays with the caller to be drained.
bool GatedServer::examine(std::unique_ptr<Connection>& conn) {
    const std::string& buffer = conn->buffer;
    // The first bytes of a further request swap the idle wait for the head deadline. Later bytes
    // do not renew it, so a slow head must still finish within headerTime.
    if (conn->idle && !buffer.empty()) {
        conn->idle = false;
        conn->deadline = Clock::now() + m_limits.headerTime;
    }
    const auto end = buffer.find("\r\n\r\n");
    const std::size_t head = end == std::string::npos ? buffer.size() : end + 4;
    // Request line, header lines, and the blank line when it came.
    const auto newlines = std::count(buffer.begin(), buffer.begin() + head, '\n');
    // A request line, one header and the blank line hold 3 newlines: 3 - 1 - 1 = 1 header line.
    // Before the blank line arrives there are 2, and 2 - 1 gives 1 as well.
    const auto headerLines = newlines - 1 - (end == std::string::npos ? 0 : 1);
    if (head > m_limits.maxHeaderBytes || headerLines > m_limits.maxHeaderLines) {
        sendRefusal(conn->fd, 431, "Request Header Fields Too Large", "headers_too_large");
        ::shutdown(conn->fd, SHUT_WR);
        conn->lingering = true;
        conn->buffer.clear();
        conn->deadline = Clock::now() + kLingerTime;
        return false;
    }
    if (end == std::string::npos) return false;
    // std::function needs a copyable callable, which a lambda holding a unique_ptr is not, so the
    // pointer travels raw and serve() owns it again.
    auto *raw = conn.release();
    m_workers->enqueue([this, raw] { serve(std::unique_ptr<Connection>(raw)); });
    return true;
}

void GatedServer::serve(std::unique_ptr<Connection> conn) {
    const auto headEnd = conn->buffer.find("\r\n\r\n") + 4;
    const auto length = contentLength(conn->buffer.substr(0, headEnd));
    auto allowed = kBodyMaxTime;
    // A 10 KiB body gets 5 + 10 = 15 s; from 55 KiB on, or without a length, it is 60 s.
    if (length) {
        allowed = std::min<std::chrono::seconds>(
            kBodyMaxTime, kBodyBaseTime + std::chrono::seconds(*length / kBodyBytesPerSecond));
    }
    GateStream stream(conn->fd, std::move(conn->buffer), Clock::now() + allowed);
    conn->buffer.clear();

    const bool last = conn->served + 1 >= m_limits.keepAliveRequests;
    bool closed = false;
    // Cleared before the request because workers are reused: a stale flag would close another
    // client's connection.
    t_closeAfterReply = false;
    const bool ok = process_request(stream, last, closed, [](httplib::Request&) {});
    ++conn->served;
    const bool linger = t_closeAfterReply;
    t_closeAfterReply = false;

    if (!ok || closed || last || !is_running() || linger) {
        if (!linger) {
            ::shutdown(conn->fd, SHUT_RDWR);
            close(std::move(conn));
            return;
        }
        // The unread rest of a refused body would reset the connection, and
        // the refusal with it, if the socket closed now.
        ::shutdown(conn->fd, SHUT_WR);
        conn->lingering = true;
        conn->deadline = Clock::now() + kLingerTime;
    } else {
        // Pipelined bytes are already off the socket, so poll() would not report them; waitLoop()
        // examines a non-empty buffer before it waits.
        conn->buffer = stream.leftover();
        conn->idle = true;
        conn->deadline = Clock::now() + m_limits.idleTime;
    }
    {
        std::lock_guard lock(m_mutex);
        m_returned.push_back(std::move(conn));
    }
    wake();
}

void GatedServer::waitLoop() {
    std::vector<std::unique_ptr<Connection>> waiting;
    std::vector<pollfd> polled;
    char scratch[16 * 1024];
    for (;;) {
        std::vector<std::unique_ptr<Connection>> fresh;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            fresh.swap(m_returned);
        }
        for (auto& conn : fresh) {
            if (!conn->buffer.empty() && !conn->lingering && examine(conn)) continue;
            waiting.push_back(std::move(conn));
        }

        auto next = Clock::now() + std::chrono::seconds(1);
        for (const auto& conn : waiting) next = std::min(next, conn->deadline);
        // Slot 0 is the wake descriptor, so waiting[i] belongs to polled[i + 1]. Connections that
        // leave during the loop below become null and are erased after it, which keeps the two in
        // step.
        polled.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        for (const auto& conn : waiting) polled.push_back(pollfd{conn->fd, POLLIN, 0});
        const int rc = ::poll(polled.data(), polled.size(), waitMs(next));
        if (rc < 0 && errno != EINTR) break;
        if (polled[0].revents & POLLIN) {
            // One read resets the counter, however many wakes it holds; without it poll() would
            // keep returning at once.
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }

        const auto now = Clock::now();
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            auto& conn = waiting[i];
            const short revents = rc > 0 ? polled[i + 1].revents : 0;
            if (revents) {
                if (conn->lingering) {
                    const ssize_t n = ::recv(conn->fd, scratch, sizeof scratch, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                        close(std::move(conn));
                        continue;
                    }
                } else {
                    // Never more than one byte past the cap is held.
                    const std::size_t room = m_limits.maxHeaderBytes + 1 -
                                             std::min(conn->buffer.size(), m_limits.maxHeaderBytes);
                    const ssize_t n =
                        ::recv(conn->fd, scratch, std::min(room, sizeof scratch), MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                        close(std::move(conn));
                        continue;
                    }
                    if (n > 0) {
                        conn->buffer.append(scratch, static_cast<std::size_t>(n));
                        if (examine(conn)) continue;
                    }
                }
            }
            // Received data does not renew a lingering deadline, so a refused peer that keeps
            // sending is cut off here.
            if (conn && conn->deadline <= now) close(std::move(conn));
        }
        waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
    }
    for (auto& conn : waiting) ::close(conn->fd);
}
