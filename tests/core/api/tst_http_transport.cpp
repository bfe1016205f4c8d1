/*
 * Runs the network transport against real loopback sockets and checks what the caller gets back
 * for a reply, a silence and a refused connection. CannedPeer plays the server and keeps the raw
 * bytes it receives, so a test can check both the response and the request on the wire. Each test
 * builds an HttpRequest, waits on the task from send() and reads the HttpResponse, where received
 * tells an HTTP reply of whatever status from no reply at all.
 */
#include "core/platform/http_transport.h"

#include "support/test_main.h"
#include "support/wait_for.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace tst_http_transport {

using namespace std::chrono_literals;

// A loopback peer that answers each request with a canned reply, or, when
// silent, accepts the connection and never says a word.
class CannedPeer : public QObject {
  public:
    explicit CannedPeer(QByteArray reply) : m_reply(std::move(reply)) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    received += socket->readAll();
                    // Bytes may arrive in several pieces, so the reply waits for the blank line
                    // that ends the headers. It does not wait for the body.
                    if (!m_reply.isEmpty() && received.contains("\r\n\r\n")) socket->write(m_reply);
                });
            }
        });
        // No port is given, so the system picks a free one. url() reads it back from the server.
        m_server.listen(QHostAddress::LocalHost);
    }
    [[nodiscard]] QUrl url(const QString& path) const {
        return QUrl(QString("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path));
    }
    QByteArray received;

  private:
    QTcpServer m_server;
    QByteArray m_reply;
};

class TestHttpTransport : public QObject {
    Q_OBJECT

  private slots:
    void deliversStatusBodyAndHeaders();
    void silentServerIsCutAfterTheIdleTimeout();
    void deadlineBoundsTheWholeExchange();
    void refusedConnectionIsAFailure();
};

void TestHttpTransport::deliversStatusBodyAndHeaders() {
    // Content-Length matches the 13 bytes of {"message":1}. A 422 still counts as received: an
    // error status is a reply, not a transport failure.
    CannedPeer peer(
        "HTTP/1.1 422 Unprocessable\r\nContent-Type: application/json\r\n"
        "Content-Length: 13\r\nConnection: close\r\n\r\n{\"message\":1}");
    NetworkHttpTransport transport;
    HttpRequest request;
    request.method = "POST";
    request.url = peer.url("api/v1/sync");
    request.headers.append({QByteArray("Authorization"), QByteArray("Bearer x")});
    request.body = "{\"a\":1}";
    const HttpResponse r = waitForTask(transport.send(request));
    QVERIFY(r.received);
    QCOMPARE(r.status, 422);
    QCOMPARE(r.body, QByteArray("{\"message\":1}"));
    QVERIFY(peer.received.startsWith("POST /api/v1/sync HTTP/1.1"));
    QVERIFY(peer.received.contains("Authorization: Bearer x"));
}

void TestHttpTransport::silentServerIsCutAfterTheIdleTimeout() {
    CannedPeer peer{QByteArray()};
    NetworkHttpTransport transport;
    HttpRequest request;
    request.url = peer.url("api/v1/me");
    request.idleTimeout = 300ms;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse r = waitForTask(transport.send(request));
    QVERIFY(!r.received);
    // The bound is far above the 300 ms timeout, so a slow machine passes while a hung request
    // does not.
    QVERIFY2(clock.elapsed() < 5000, "the silent server held the request");
}

void TestHttpTransport::deadlineBoundsTheWholeExchange() {
    CannedPeer peer{QByteArray()};
    NetworkHttpTransport transport;
    HttpRequest request;
    request.method = "POST";
    request.url = peer.url("api/v1/auth/logout");
    // Here deadline is set and idleTimeout keeps its default. The "timed out" text is part of what
    // is checked.
    request.deadline = 200ms;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse r = waitForTask(transport.send(request));
    QVERIFY(!r.received);
    QCOMPARE(r.error, QString("timed out"));
    QVERIFY(clock.elapsed() < 5000);
}

void TestHttpTransport::refusedConnectionIsAFailure() {
    // A port held without listening: a connection to it is refused, and no
    // server of a test beside this one can take it meanwhile.
    QTcpSocket held;
    QVERIFY(held.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const quint16 port = held.localPort();
    NetworkHttpTransport transport;
    HttpRequest request;
    request.url = QUrl(QString("http://127.0.0.1:%1/api/v1/me").arg(port));
    const HttpResponse r = waitForTask(transport.send(request));
    QVERIFY(!r.received);
    // With no reply there is no HTTP status, and the field stays 0.
    QCOMPARE(r.status, 0);
}

KORVALT_TEST_GUILESS_MAIN(TestHttpTransport)

}  // namespace tst_http_transport
#include "tst_http_transport.moc"
