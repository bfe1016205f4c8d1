// A raw HTTP/1.1 connection to a test server, or over TLS to the nginx in
// front of it: the bytes go out as written, so a test can send what no
// client library would, and the replies are read as they come.
#pragma once

#include "support/test_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslSocket>
#include <QUrl>

#include <sys/socket.h>
#include <vector>

class RawHttp {
  public:
    struct Reply {
        int status = 0;
        QByteArray body;
        Json json;  // null when the body is not JSON
    };

    // To the address the test's clients use (nginx when the run goes
    // through it), from the loopback address `from`.
    explicit RawHttp(const TestServer& server, const QString& from = QStringLiteral("127.0.0.1"))
        : RawHttp(QUrl(server.baseUrl()), from) {}
    // Straight to the server process, whatever the run's clients use.
    static RawHttp direct(const TestServer& server,
                          const QString& from = QStringLiteral("127.0.0.1")) {
        return RawHttp(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())), from);
    }
    RawHttp(RawHttp&&) = default;

    [[nodiscard]] bool connected() const {
        return m_socket->state() == QAbstractSocket::ConnectedState &&
               (!m_tls || m_socket->isEncrypted());
    }
    [[nodiscard]] bool throughTls() const { return m_tls; }

    bool send(const QByteArray& bytes) {
        if (!connected()) return false;
        m_socket->write(bytes);
        while (m_socket->bytesToWrite() > 0) {
            if (!m_socket->waitForBytesWritten(5000)) return false;
        }
        return true;
    }

    // Tells the server nothing more comes (plain connections only): it
    // answers what it has and closes, so reading to the end takes no wait.
    void endSending() {
        if (!m_tls) ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
    }

    // The next reply on the connection; status 0 when none came in time or
    // the connection closed first. A reply to HEAD has no body to read.
    Reply reply(int timeoutMs = 5000, bool bodyFollows = true) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = m_buffer.left(end);
                qsizetype length = 0;
                for (const QByteArray& line : head.split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                if (!bodyFollows) length = 0;
                const int status = head.startsWith("HTTP/1.") ? head.mid(9, 3).toInt() : -1;
                // 1xx replies come before the real one.
                if (status >= 100 && status < 200) {
                    m_buffer.remove(0, end + 4);
                    continue;
                }
                if (m_buffer.size() >= end + 4 + length) {
                    Reply out;
                    out.status = status;
                    out.body = m_buffer.mid(end + 4, length);
                    out.json = Json::parse(out.body.toStdString(), nullptr, false);
                    if (out.json.is_discarded()) out.json = nullptr;
                    m_buffer.remove(0, end + 4 + length);
                    return out;
                }
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !readMore(static_cast<int>(left))) return {};
        }
    }

    // Whether the peer closed the connection within the time (bytes that
    // come first are kept for reply()).
    bool closedWithin(int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (m_socket->state() != QAbstractSocket::ConnectedState) return true;
            if (!readMore(static_cast<int>(std::max<qint64>(1, timeoutMs - clock.elapsed()))) &&
                m_socket->state() != QAbstractSocket::ConnectedState)
                return true;
        }
        return m_socket->state() != QAbstractSocket::ConnectedState;
    }

  private:
    RawHttp(const QUrl& url, const QString& from)
        : m_socket(std::make_unique<QSslSocket>()), m_tls(url.scheme() == QLatin1String("https")) {
        m_socket->bind(QHostAddress(from));
        if (m_tls) {
            m_socket->setPeerVerifyName(QStringLiteral("127.0.0.1"));
            m_socket->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port()));
            m_socket->waitForEncrypted(5000);
        } else {
            m_socket->connectToHost(url.host(), static_cast<quint16>(url.port()));
            m_socket->waitForConnected(5000);
        }
    }

    bool readMore(int timeoutMs) {
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(timeoutMs)) return false;
        m_buffer += m_socket->readAll();
        return true;
    }

    std::unique_ptr<QSslSocket> m_socket;
    bool m_tls = false;
    QByteArray m_buffer;
};
