/*
 * Sends one POST at a time over a connection that stays open and reads each reply by its
 * Content-Length. post() connects when there is no socket, writes the request with sendAll(),
 * calls fill() until m_buffer holds the header and the body, then cuts the reply off the buffer's
 * front. A failure while sending or reading goes through disconnect(), which resets socket, TLS
 * objects and buffer together, so the next post() starts afresh. Nothing is locked, so threads
 * need an object each.
 */
#pragma once

// A bare keep-alive HTTP/1.1 client on one socket, so that a benchmark's
// figures are the server's and not those of a client library: plain to a
// server process, or TLS to nginx's listener (the run's own certificate,
// not checked). It can connect from a given loopback address (Linux answers
// the whole 127/8 block), as nginx limits connections per client address.
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

class LoopbackHttp {
  public:
    struct Reply {
        int status = 0;  // 0: no reply (the connection failed or closed first)
        std::string body;
        std::string retryAfter;
    };

    explicit LoopbackHttp(std::uint16_t port, bool tls = false, std::string source = {})
        : m_port(port), m_tls(tls), m_source(std::move(source)) {}
    ~LoopbackHttp() { disconnect(); }
    // A copy would close the same socket and free the same TLS objects a second time.
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    // POST `path` ("/api/v1/sync") with a JSON body; connects (again) when
    // needed. A reply that says it closes the connection closes it here too.
    Reply post(std::string_view path, std::string_view body, std::string_view token) {
        Reply reply;
        if (m_fd < 0 && !connect()) return reply;
        std::string request;
        request.reserve(body.size() + 256);
        request += "POST ";
        request += path;
        request +=
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\n"
            "Content-Type: application/json\r\nAuthorization: Bearer ";
        request += token;
        request += "\r\nContent-Length: ";
        request += std::to_string(body.size());
        request += "\r\n\r\n";
        request += body;
        if (!sendAll(request)) {
            disconnect();
            return reply;
        }
        // The header can arrive in several pieces, so the buffer is searched again after each
        // read.
        std::size_t headerEnd;
        while ((headerEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) {
                disconnect();
                return reply;
            }
        }
        const std::string_view head(m_buffer.data(), headerEnd);
        const std::string length = header(head, "content-length");
        // "HTTP/1.1 200" is 12 characters long, with the status at 9 to 11. Without a length the
        // end of the body is unknown on a connection that stays open, so such a reply, a chunked
        // one for instance, counts as none.
        if (head.size() < 12 || !head.starts_with("HTTP/1.") || length.empty()) {
            disconnect();
            return reply;
        }
        const std::size_t size = std::stoul(length);
        const bool closing = header(head, "connection") == "close";
        reply.retryAfter = header(head, "retry-after");
        const int status = std::stoi(std::string(head.substr(9, 3)));
        // The 4 is the blank line's "\r\n\r\n": with the header ending at 120 and a body of 30,
        // 154 bytes must be there.
        while (m_buffer.size() < headerEnd + 4 + size) {
            if (!fill()) {
                disconnect();
                return reply;
            }
        }
        // Set only once the whole body is in, so a reply cut short keeps status 0, even though
        // retryAfter may be filled by then.
        reply.status = status;
        reply.body.assign(m_buffer, headerEnd + 4, size);
        m_buffer.erase(0, headerEnd + 4 + size);
        if (closing) disconnect();
        return reply;
    }

  private:
    // A header's value in `head`, in lower case like its name; empty when
    // it is not there.
    static std::string header(std::string_view head, std::string_view name) {
        std::string lower(head);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The line break in front ties the name to the start of a line, so that "length" would not
        // match inside "content-length".
        const std::string key = "\r\n" + std::string(name) + ":";
        const std::size_t at = lower.find(key);
        if (at == std::string::npos) return {};
        std::size_t start = at + key.size();
        // The last header has no line break after it in `head`; find() then gives npos and the
        // minimum is the end of the text.
        const std::size_t end = std::min(lower.find("\r\n", start), lower.size());
        while (start < end && lower[start] == ' ') ++start;
        return lower.substr(start, end - start);
    }

    bool connect() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) return false;
        // Without this, Nagle's algorithm could hold back the tail of a request until earlier
        // bytes are acknowledged, and that wait would be measured too.
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (!m_source.empty()) {
            // The port stays 0, so the system picks a free one at this address.
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, m_source.c_str(), &from.sin_addr);
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
                disconnect();
                return false;
            }
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            disconnect();
            return false;
        }
        if (m_tls) {
            m_ctx = SSL_CTX_new(TLS_client_method());
            m_ssl = SSL_new(m_ctx);
            SSL_set_fd(m_ssl, m_fd);
            if (SSL_connect(m_ssl) != 1) {
                disconnect();
                return false;
            }
        }
        return true;
    }

    // Also works on a half-made connection and when called twice, as each part is tested and then
    // reset. SSL_free() does not close a socket given by SSL_set_fd(), hence the close of its own.
    // Bytes left in the buffer would be taken for the start of the next connection's reply.
    void disconnect() {
        if (m_ssl) SSL_free(m_ssl);
        if (m_ctx) SSL_CTX_free(m_ctx);
        if (m_fd >= 0) ::close(m_fd);
        m_ssl = nullptr;
        m_ctx = nullptr;
        m_fd = -1;
        m_buffer.clear();
    }

    bool sendAll(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            // One call may take just part of the bytes, so the loop goes on from `sent`.
            // MSG_NOSIGNAL makes send() on a closed connection return an error instead of raising
            // SIGPIPE.
            const ssize_t n =
                m_ssl ? SSL_write(m_ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                      : ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool fill() {
        char chunk[65536];
        const ssize_t n =
            m_ssl ? SSL_read(m_ssl, chunk, sizeof chunk) : ::recv(m_fd, chunk, sizeof chunk, 0);
        // 0 means the other side closed, a negative number an error; both end the reply.
        if (n <= 0) return false;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    std::uint16_t m_port;
    bool m_tls;
    std::string m_source;
    int m_fd = -1;
    SSL_CTX *m_ctx = nullptr;
    SSL *m_ssl = nullptr;
    std::string m_buffer;
};

}  // namespace bench
