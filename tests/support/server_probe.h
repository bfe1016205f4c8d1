// Helpers of the server's hardening tests: a raw TCP client for what no HTTP
// library would send, request heads, the process's memory, and parallel calls.
#pragma once

#include "support/test_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <memory>

// A plain TCP connection to the server, for what no HTTP library would send.
class RawClient {
  public:
    // A failed connect is neither thrown nor reported here; it stays in m_connected, so a test
    // checks connected() before it sends.
    explicit RawClient(quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // One object owns the descriptor; a copy would close it a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    [[nodiscard]] bool connected() const { return m_connected; }

    // False once the server no longer takes bytes.
    bool send(const QByteArray& bytes) {
        qsizetype sent = 0;
        // The kernel may take only part of the bytes, so each round goes on from where the last
        // one ended.
        while (sent < bytes.size()) {
            // With MSG_NOSIGNAL a write to a closed connection returns an error instead of raising
            // SIGPIPE, which would end the test program.
            const ssize_t n = ::send(m_fd, bytes.constData() + sent,
                                     static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }

    // The reply's status and body; status 0 when none came in time.
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    Reply reply(int timeoutMs = 5000) {
        QByteArray data;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            // Polling in slices of 50 ms keeps the overall time limit in view even when nothing
            // arrives.
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // A close or an error ends the reading, and what came before it is still parsed below.
            // A reply without a length is complete this way.
            if (n <= 0) break;
            data.append(buffer, n);
            const auto end = data.indexOf("\r\n\r\n");
            if (end < 0) continue;
            // Lower-casing keeps the offsets, so they hold for data too. A match after the blank
            // line belongs to the body and is not a header.
            const auto lengthAt = data.toLower().indexOf("content-length:");
            if (lengthAt < 0 || lengthAt > end) continue;
            const auto lineEnd = data.indexOf("\r\n", lengthAt);
            // 15 is the length of "content-length:"; from "Content-Length: 12" this cuts " 12" and
            // reads 12.
            const int length = data.mid(lengthAt + 15, lineEnd - lengthAt - 15).trimmed().toInt();
            // The 4 skips the blank line: with end at 100 and a length of 12, the reply is whole
            // at 116 bytes. Stopping there avoids waiting for the timeout on a connection that is
            // kept open.
            if (data.size() >= end + 4 + length) break;
        }
        Reply out;
        // The status is the three digits after the nine characters of "HTTP/1.1 ". With any other
        // start it stays 0.
        if (data.startsWith("HTTP/1.1 ")) out.status = data.mid(9, 3).toInt();
        const auto end = data.indexOf("\r\n\r\n");
        if (end >= 0) out.body = data.mid(end + 4);
        return out;
    }

    // Whether the server closed the connection within the time.
    bool closedWithin(int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            // Bytes that still arrive are read and dropped, as the close shows only behind them. A
            // reset counts as closed, too.
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
        }
        return false;
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
};

// Ends with the blank line, so a body can follow directly. Each line in extra must bring its own
// CRLF, and a Content-Length for a body has to come in there.
inline QByteArray head(const QByteArray& method, const QByteArray& path, const QString& token = {},
                       const QByteArray& extra = {}) {
    QByteArray text = method + " /api/v1/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty()) text += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    return text + extra + "\r\n";
}

// Json::value() throws on anything but an object, hence the check; other replies give an empty
// text.
inline std::string message(const Json& json) {
    return json.is_object() ? json.value("message", "") : "";
}

// Reads the resident size from the process's status in /proc: "VmRSS:  5120 kB" gives 5120. The
// answer is -1 when the process is gone or has no such line.
inline long residentKiB(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The fixed part has 24 characters and the number 12, which with the closing null fills the 37.
// For n = 7 the text ends in 000000000007.
inline std::string uuidFor(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

// The eight bytes of the PNG signature, then filler: 56 bytes of it for the default 64. It has the
// start of a PNG but does not decode as an image. A size below 8 still gives the whole signature.
inline QByteArray png(int size = 64) {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(QByteArray(size - bytes.size(), '\x01'));
    return bytes;
}

inline QList<TestServer::FormPart> ticketForm() {
    return {{"subject", "Help", {}},
            {"category", "technical", {}},
            {"priority", "high", {}},
            {"body", "It stopped.", {}}};
}

// Sends the requests at once and answers their statuses once all are done.
inline std::vector<int> inParallel(TestServer& server,
                                   const std::vector<std::pair<QString, Json>>& calls) {
    // Owns the replies, so it has to outlive the loops below. Over HTTP/1.1 Qt opens at most six
    // connections to one host; further calls wait for their turn.
    QNetworkAccessManager network;
    std::vector<QNetworkReply *> replies;
    for (const auto& [path, body] : calls) {
        QNetworkRequest request(QUrl(server.baseUrl() + "/api/v1/" + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        replies.push_back(network.post(request, QByteArray::fromStdString(body.dump())));
    }
    QElapsedTimer clock;
    // One clock for all replies: the 60 seconds are for the whole batch. qWait runs the event
    // loop, without which no reply would move on.
    clock.start();
    for (QNetworkReply *reply : replies) {
        while (!reply->isFinished() && clock.elapsed() < 60000) QTest::qWait(5);
    }
    std::vector<int> statuses;
    for (QNetworkReply *reply : replies) {
        // The statuses stand in the order of the calls, not of the answers. A call without an HTTP
        // answer by now counts as 0.
        statuses.push_back(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        reply->deleteLater();
    }
    return statuses;
}

// For the answers of inParallel(): of 201, 409, 409 it counts two for the value 409.
inline int countOf(const std::vector<int>& values, int value) {
    return static_cast<int>(std::count(values.begin(), values.end(), value));
}
