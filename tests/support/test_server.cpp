/*
 * Runs the server binary on a directory of its own and gives tests HTTP calls, admin commands, SQL
 * and the codes it sent. The constructor first makes a PostgreSQL database if the environment
 * names a cluster; start() then launches the server, any further processes on that database and,
 * if asked for, nginx in front. launch() learns each port from the process's log, and requests go
 * to baseUrl(), which prefers the proxy. stop() leaves directory, database and port as they are,
 * so restart() goes on with the same data.
 */
#include "support/test_server.h"
#include "test_paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <sys/prctl.h>
#include <csignal>

namespace {

QString serverBinary() {
#ifdef KORVALT_SERVER_BINARY
    return QStringLiteral(KORVALT_SERVER_BINARY);
#else
    // start() takes the empty path as a server that was not built and refuses to run.
    return {};
#endif
}

QProcessEnvironment cleanEnvironment() {
    // Settings from the developer's shell must not leak into a test server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a copy of the names, so entries can be removed during the loop.
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("KORVALT_"))) env.remove(key);
    }
    return env;
}

// One JSON object per line. A file that does not exist yet gives an empty list.
std::vector<Json> outboxLines(const QString& path) {
    std::vector<Json> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // The last argument turns exceptions off: a line that is not valid JSON, such as a
        // half-written one, comes back as no object and is skipped.
        Json parsed = Json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
        if (parsed.is_object()) lines.push_back(std::move(parsed));
    }
    return lines;
}

}  // namespace

TestServer::TestServer(QStringList extraArgs) : m_extraArgs(std::move(extraArgs)) {
    QDir().mkpath(dataDir());
    // Without its database the server is not started at all, rather than run on SQLite unnoticed;
    // isRunning() is then false.
    if (!qEnvironmentVariableIsEmpty("KORVALT_TEST_DATABASE_URL") && !createDatabase()) return;
    start();
}

// A database of this server's own in the test cluster, so that every test
// starts as empty as with a fresh SQLite file. The cluster is thrown away
// after the run, and the databases with it.
bool TestServer::createDatabase() {
    // The address of the cluster without a database name: "/postgres" is added to connect for the
    // creation, and the new name to form this server's own URL.
    const QString base = qEnvironmentVariable("KORVALT_TEST_DATABASE_URL");
    // A random 64-bit number in hex keeps servers of parallel tests apart, and the name needs no
    // quoting in SQL.
    const QString name = QStringLiteral("korvalt_%1")
                             .arg(QString::fromLatin1(
                                 QByteArray::number(QRandomGenerator::global()->generate64(), 16)));
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-qAt"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-d"), base + QStringLiteral("/postgres"), QStringLiteral("-c"),
                QStringLiteral("CREATE DATABASE %1").arg(name)});
    if (!psql.waitForFinished(30000) || psql.exitStatus() != QProcess::NormalExit ||
        psql.exitCode() != 0) {
        qWarning("TestServer: cannot create a database: %s", psql.readAll().constData());
        return false;
    }
    // Set only once the database exists. launch(), admin() and sql() take an empty URL to mean
    // SQLite.
    m_databaseUrl = base + QLatin1Char('/') + name;
    return true;
}

TestServer::~TestServer() {
    // Each process is asked to end, then killed if it does not. They are waited for here because
    // the directory they write to is a member and goes after this body.
    stop(Stop::Graceful);
    for (auto& other : m_others) {
        other->terminate();
        if (!other->waitForFinished(10000)) other->kill();
        other->waitForFinished(2000);
    }
    if (m_proxy) {
        m_proxy->terminate();
        if (!m_proxy->waitForFinished(5000)) m_proxy->kill();
        m_proxy->waitForFinished(2000);
    }
}

QString TestServer::dataDir() const {
    return m_dir.filePath(QStringLiteral("data"));
}

QString TestServer::baseUrl() const {
    // The port is set only when nginx has answered, so until then requests go straight to the
    // server.
    if (m_proxyPort) return QStringLiteral("https://127.0.0.1:%1").arg(m_proxyPort);
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// nginx on a free port of its own. The port is only free when probed: a
// server of a test running beside this one may take it before nginx binds,
// and a connection would then reach that server. So nginx counts as up once
// it has written its pid file, which it does only after binding every
// listening socket; when its bind fails it exits, and another port is tried.
bool TestServer::startProxy() {
    const QString script = QStringLiteral(KORVALT_TEST_DATA_DIR "/../../scripts/nginx-test-proxy");
    // The script gets the servers' ports as one argument, such as 41001,41002,41003 with two
    // further processes.
    QStringList upstreams{QString::number(m_port)};
    for (const quint16 other : m_otherPorts) upstreams << QString::number(other);
    QByteArray logs;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QTcpServer probe;
        // Port 0 lets the system pick a free one; the probe has to be closed before nginx can bind
        // it.
        if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
        const quint16 port = probe.serverPort();
        probe.close();
        // A directory for each attempt, so that the pid file of an earlier one is not taken as a
        // sign of this one.
        const QString dir = m_dir.filePath(QStringLiteral("nginx-%1").arg(attempt));
        QDir().mkpath(dir);
        m_proxy = std::make_unique<QProcess>();
        m_proxy->setProcessChannelMode(QProcess::MergedChannels);
        // Runs in the child between fork and exec, so the kernel kills the proxy, not the test,
        // when its parent dies.
        m_proxy->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_proxy->setStandardOutputFile(dir + QStringLiteral("/run.log"));
        m_proxy->start(script, {upstreams.join(QLatin1Char(',')), QString::number(port), dir});
        const QString pidFile = dir + QStringLiteral("/nginx.pid");
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && m_proxy->state() != QProcess::NotRunning) {
            QTcpSocket socket;
            // Until the pid file is there, the socket stays unconnected and the round only waits
            // at the end of the loop.
            if (QFileInfo::exists(pidFile)) socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.state() != QAbstractSocket::UnconnectedState &&
                socket.waitForConnected(200)) {
                // Trust the run's own certificate, as a client would its CA's.
                QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
                // This changes the default of the whole test program, so the requests and the
                // sockets of postFrom() made later accept the certificate too.
                tls.addCaCertificates(dir + QStringLiteral("/cert.pem"));
                QSslConfiguration::setDefaultConfiguration(tls);
                // From here on baseUrl() gives the https address, and proxyLog() reads from this
                // attempt's directory.
                m_proxyPort = port;
                m_proxyDir = dir;
                return true;
            }
            // Serves as the pause between two tries and also notices when nginx has exited, which
            // ends the loop early.
            m_proxy->waitForFinished(50);
        }
        // Up but not answering by the deadline: it has to go before the next attempt replaces
        // m_proxy.
        if (m_proxy->state() != QProcess::NotRunning) {
            m_proxy->kill();
            m_proxy->waitForFinished(2000);
        }
        // The logs of all attempts are gathered and shown only if none of them succeeds.
        logs += "port " + QByteArray::number(port) + ":\n";
        for (const char *name : {"/run.log", "/error.log"}) {
            QFile logFile(dir + QLatin1String(name));
            if (logFile.open(QIODevice::ReadOnly)) logs += logFile.readAll();
        }
    }
    // start() launches a proxy only while there is none, so the reset lets a later start() try
    // again.
    m_proxy.reset();
    qWarning("TestServer: nginx did not start:\n%s", logs.constData());
    return false;
}

bool TestServer::isRunning() const {
    return m_process && m_process->state() == QProcess::Running && m_port != 0;
}

QString TestServer::proxyLog() const {
    QFile file(m_proxyDir + QStringLiteral("/error.log"));
    return !m_proxyDir.isEmpty() && file.open(QIODevice::ReadOnly)
               ? QString::fromUtf8(file.readAll())
               : QString();
}

// Covers all runs of the main server, since launch() appends to the file. Further processes write
// logs of their own.
QString TestServer::log() const {
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool TestServer::start() {
    if (serverBinary().isEmpty()) {
        qWarning("TestServer: the korvalt-server target was not built");
        return false;
    }
    // The first time m_port is 0 and the system picks a port; after a stop() the same port is
    // asked for again, so addresses held by clients and by nginx stay valid.
    m_port = launch(m_process, m_port, m_dir.filePath(QStringLiteral("server.log")));
    if (m_port == 0) return false;
    const int processes = qEnvironmentVariableIntValue("KORVALT_TEST_SERVER_PROCESSES");
    // Several processes need the shared PostgreSQL database. They are started once and stay up
    // while the main server restarts.
    if (!m_databaseUrl.isEmpty() && m_others.empty()) {
        // The count includes the main server: for 3 the loop starts two more, which log to
        // server-2.log and server-3.log.
        for (int i = 1; i < processes; ++i) {
            auto& other = m_others.emplace_back();
            const quint16 port =
                launch(other, 0, m_dir.filePath(QStringLiteral("server-%1.log").arg(i + 1)));
            if (port == 0) return false;
            m_otherPorts << port;
        }
    }
    // Comes last, as nginx needs the ports of all servers. It is kept over restarts.
    if (!m_proxy && qEnvironmentVariableIntValue("KORVALT_TEST_THROUGH_NGINX") == 1)
        return startProxy();
    return true;
}

quint16 TestServer::launch(std::unique_ptr<QProcess>& process, quint16 port,
                           const QString& logPath) {
    const QString binary = serverBinary();
    // The log is appended to, so its size now marks where this run begins. Without it the port
    // line of an earlier run would be found below. A missing file has size 0.
    const qint64 logStart = QFileInfo(logPath).size();

    QStringList args{QStringLiteral("--data"),       dataDir(),
                     QStringLiteral("--host"),       QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"),       QString::number(port),
                     QStringLiteral("--pwhash-ops"), QStringLiteral("1"),
                     QStringLiteral("--pwhash-mem"), QStringLiteral("8192"),
                     QStringLiteral("--threads"),    QStringLiteral("4")};
    if (!m_databaseUrl.isEmpty()) args << QStringLiteral("--database") << m_databaseUrl;
    // As deployed: nginx on the same host names the client in X-Forwarded-For.
    if (qEnvironmentVariableIntValue("KORVALT_TEST_THROUGH_NGINX") == 1)
        args << QStringLiteral("--trusted-proxy") << QStringLiteral("127.0.0.1");
    args += m_extraArgs;

    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(cleanEnvironment());
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes must not leave its server running.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // A file, not a pipe: nobody has to drain it for the server to go on.
    process->setStandardOutputFile(logPath, QIODevice::Append);
    process->start(binary, args);
    if (!process->waitForStarted(10000)) {
        qWarning("TestServer: cannot start %s", qPrintable(binary));
        return 0;
    }

    static const QRegularExpression listening(QStringLiteral("listening on http://[^:]+:(\\d+)"));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && process->state() == QProcess::Running) {
        QFile file(logPath);
        if (file.open(QIODevice::ReadOnly)) {
            // Skips what earlier runs wrote.
            file.seek(logStart);
            const auto match = listening.match(QString::fromUtf8(file.readAll()));
            if (match.hasMatch()) return static_cast<quint16>(match.captured(1).toUInt());
        }
        // Waiting on the process, not sleeping, is what notices its exit.
        process->waitForFinished(10);
    }
    QFile file(logPath);
    file.open(QIODevice::ReadOnly);
    qWarning("TestServer: the server did not start:\n%s", file.readAll().constData());
    return 0;
}

// Graceful asks with SIGTERM and allows ten seconds before it kills; Crash kills at once, so the
// server cannot finish anything. m_port is kept for the next start().
void TestServer::stop(Stop how) {
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        if (how == Stop::Crash)
            m_process->kill();
        else
            m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Without a process isRunning() is false and a second stop() does nothing.
    m_process.reset();
}

void TestServer::signal(int number) const {
    // The state is checked because processId() is 0 for a process that has ended, and kill() with
    // 0 would signal the test's own process group.
    if (m_process && m_process->state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process->processId()), number);
}

// A number means that the server ended by itself with that exit code. No process, one still
// running at the timeout and one ended by a signal all give nullopt.
std::optional<int> TestServer::waitForExit(int timeoutMs) {
    if (!m_process) return std::nullopt;
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs))
        return std::nullopt;
    if (m_process->exitStatus() != QProcess::NormalExit) return std::nullopt;
    return m_process->exitCode();
}

// Affects the main server alone; further processes and the proxy run on.
bool TestServer::restart(Stop how) {
    stop(how);
    return start();
}

QString TestServer::latestCode(const QString& email, const QString& purpose) const {
    // The recipient is compared exactly, so the address is first brought to the trimmed lower-case
    // form expected in the outbox.
    const std::string to = email.trimmed().toLower().toStdString();
    // Each match overwrites the one before, so the last line in the file, the newest code, wins.
    // An empty purpose accepts any; with no match the code stays empty.
    QString code;
    for (const Json& line : outboxLines(m_dir.filePath(QStringLiteral("data/outbox.jsonl")))) {
        if (line.value("to", "") == to &&
            (purpose.isEmpty() || line.value("purpose", "") == purpose.toStdString()))
            code = QString::fromStdString(line.value("code", ""));
    }
    return code;
}

// Counts the outbox lines for the address whatever their purpose, so a test can compare the number
// before and after a step.
int TestServer::codesSentTo(const QString& email) const {
    const std::string to = email.trimmed().toLower().toStdString();
    int count = 0;
    for (const Json& line : outboxLines(m_dir.filePath(QStringLiteral("data/outbox.jsonl"))))
        count += line.value("to", "") == to ? 1 : 0;
    return count;
}

// Runs the server binary a second time with the word admin, on the same data and database as the
// server, which may be running meanwhile.
TestServer::AdminResult TestServer::admin(const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(cleanEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(
        serverBinary(),
        QStringList{QStringLiteral("--data"), dataDir()} +
            (m_databaseUrl.isEmpty() ? QStringList()
                                     : QStringList{QStringLiteral("--database"), m_databaseUrl}) +
            QStringList{QStringLiteral("admin")} + arguments);
    AdminResult result;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("timed out");
        return result;
    }
    // -1 stands for a crash, which has no exit code of its own.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

TestServer::Reply TestServer::replyOf(QNetworkReply& reply) {
    Reply out;
    out.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, and only then is the error filled: a 404 has a
    // status and an empty error.
    if (out.status == 0) out.error = reply.errorString();
    out.body = reply.readAll();
    out.contentType = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        out.headers.insert(name.toLower(), value);
    // Parsed without exceptions. A body that is not JSON becomes null rather than a discarded
    // value, so tests can query json on any reply.
    out.json =
        Json::parse(out.body.constData(), out.body.constData() + out.body.size(), nullptr, false);
    if (out.json.is_discarded()) out.json = nullptr;
    return out;
}

std::unique_ptr<TestServer> TestServer::onSqlite(QStringList extraArgs) {
    // The constructor picks the database by this variable, so it is taken away while the server is
    // built and put back afterwards. Later restarts stay on SQLite, as they go by m_databaseUrl.
    const QByteArray cluster = qgetenv("KORVALT_TEST_DATABASE_URL");
    qunsetenv("KORVALT_TEST_DATABASE_URL");
    auto server = std::make_unique<TestServer>(std::move(extraArgs));
    if (!cluster.isEmpty()) qputenv("KORVALT_TEST_DATABASE_URL", cluster);
    return server;
}

namespace {

TestServer::Reply waitFor(QNetworkReply *reply) {
    // Network replies need a running event loop; this one turns until the reply finishes or the
    // timer gives up.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would then run until
    // the timer.
    if (!reply->isFinished()) loop.exec();
    TestServer::Reply out;
    if (!reply->isFinished()) {
        // Reached only through the timer: the call is given up and the error says so, with no
        // status read.
        reply->abort();
        out.error = QStringLiteral("no reply within 120 s");
    } else {
        out = TestServer::replyOf(*reply);
    }
    reply->deleteLater();
    return out;
}

}  // namespace

TestServer::Reply TestServer::request(const QByteArray& method, const QString& path,
                                      const QByteArray& body, const QString& token) {
    // Made at the first request and kept, so that later requests can reuse its connections.
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(baseUrl() + QStringLiteral("/api/v1/") + path));
    request.setRawHeader("Accept", "application/json");
    // Asks for an uncompressed answer. Setting the header by hand also turns off Qt's own
    // decompression, so the body holds the bytes as they were sent.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return waitFor(m_network->sendCustomRequest(request, method, body));
}

// The body is never empty, as even a null Json is written as the text null; request() therefore
// marks it as JSON.
TestServer::Reply TestServer::post(const QString& path, const Json& body, const QString& token) {
    return request("POST", path, QByteArray::fromStdString(body.dump()), token);
}

TestServer::Reply TestServer::put(const QString& path, const Json& body, const QString& token) {
    return request("PUT", path, QByteArray::fromStdString(body.dump()), token);
}

TestServer::Reply TestServer::del(const QString& path, const Json& body, const QString& token) {
    return request("DELETE", path, QByteArray::fromStdString(body.dump()), token);
}

TestServer::Reply TestServer::upload(const QString& path, const QList<FormPart>& parts,
                                     const QString& token) {
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const FormPart& part : parts) {
        QHttpPart http;
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(part.name);
        // A file name makes the part a file, sent as plain bytes without a type derived from the
        // name. Parts without one are ordinary text fields.
        if (!part.fileName.isEmpty()) {
            disposition += QStringLiteral("; filename=\"%1\"").arg(part.fileName);
            http.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArrayLiteral("application/octet-stream"));
        }
        http.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        http.setBody(part.data);
        form->append(http);
    }
    QNetworkRequest request(QUrl(baseUrl() + QStringLiteral("/api/v1/") + path));
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = m_network->post(request, form);
    // Qt reads the form while it sends, so the form must live as long as the reply; as its child
    // it is deleted along with it.
    form->setParent(reply);
    return waitFor(reply);
}

TestServer::Reply TestServer::postFrom(const QString& source, const QString& path, const Json& body,
                                       const QString& token, const QByteArrayList& extraHeaders) {
    const QUrl url(baseUrl());
    const bool tls = url.scheme() == QLatin1String("https");
    std::unique_ptr<QTcpSocket> socket =
        tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    Reply out;
    // Has to come before the connect, which would otherwise choose the address itself. Port 0
    // takes any free port.
    if (!socket->bind(QHostAddress(source), 0)) {
        out.error = QStringLiteral("cannot bind %1: %2").arg(source, socket->errorString());
        return out;
    }
    if (tls)
        static_cast<QSslSocket *>(socket.get())
            ->connectToHostEncrypted(url.host(), static_cast<quint16>(url.port()));
    else
        socket->connectToHost(url.host(), static_cast<quint16>(url.port()));
    // With TLS the wait covers the handshake too, so nothing is written before the connection is
    // encrypted.
    const bool connected = tls ? static_cast<QSslSocket *>(socket.get())->waitForEncrypted(30000)
                               : socket->waitForConnected(30000);
    if (!connected) {
        out.error = socket->errorString();
        return out;
    }
    const QByteArray content = QByteArray::fromStdString(body.dump());
    // "Connection: close" makes the server's close mark the end of the reply, which the reading
    // loop relies on.
    QByteArray head = "POST /api/v1/" + path.toUtf8() +
                      " HTTP/1.1\r\nHost: " + url.authority().toUtf8() +
                      "\r\nAccept: application/json\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(content.size()) + "\r\n";
    if (!token.isEmpty()) head += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    // The lines come without their CRLF, unlike the extra headers that head() takes.
    for (const QByteArray& line : extraHeaders) head += line + "\r\n";
    socket->write(head + "\r\n" + content);
    QByteArray raw;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // Ends only when nothing is buffered, nothing came within a second and the connection is
        // gone. A slow server is waited for until the deadline.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(1000) &&
            socket->state() != QAbstractSocket::ConnectedState)
            break;
        raw += socket->readAll();
    }
    // Takes what is still buffered when the loop ends.
    raw += socket->readAll();
    const qsizetype split = raw.indexOf("\r\n\r\n");
    if (split < 0) {
        out.error = QStringLiteral("no complete reply: ") + QString::fromUtf8(raw.left(200));
        return out;
    }
    const QList<QByteArray> lines = raw.left(split).split('\n');
    // The second word of the status line: "HTTP/1.1 201 Created" gives 201.
    out.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Split at the first colon, so a value holding colons, such as a URL, stays whole.
        // Trimming also removes the carriage return that the split at line feeds leaves behind.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            out.headers.insert(lines[i].left(colon).trimmed().toLower(),
                               lines[i].mid(colon + 1).trimmed());
    }
    out.body = raw.mid(split + 4);
    // No HTTP library undoes the chunks here. In "5\r\nhello\r\n0\r\n\r\n" the first size line
    // ends at 1, the data begins at 3 and the next size is at 1 + 2 + 5 + 2 = 10, where the 0 ends
    // the body.
    if (out.headers.value("transfer-encoding").toLower() == "chunked") {
        QByteArray joined;
        qsizetype at = 0;
        while (true) {
            const qsizetype end = out.body.indexOf("\r\n", at);
            if (end < 0) break;
            bool ok = false;
            // The size is in hex, so 1a means 26 bytes, and an extension after a semicolon is cut
            // off.
            const qsizetype size =
                out.body.mid(at, end - at).split(';').value(0).toLongLong(&ok, 16);
            if (!ok || size == 0) break;
            joined += out.body.mid(end + 2, size);
            at = end + 2 + size + 2;
        }
        out.body = joined;
    }
    out.contentType = out.headers.value("content-type");
    out.json =
        Json::parse(out.body.constData(), out.body.constData() + out.body.size(), nullptr, false);
    if (out.json.is_discarded()) out.json = nullptr;
    return out;
}

std::optional<QString> TestServer::sql(const QString& statement) const {
    QProcess process;
    // Kept apart so that messages on the error channel do not mix with the rows returned.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Both tools stop at the first error and print bare rows with columns parted by "|", so a test
    // can compare one text for either database. SQLite waits up to ten seconds for a lock, as the
    // server has the file open too.
    if (m_databaseUrl.isEmpty())
        process.start(
            QStringLiteral("sqlite3"),
            {QStringLiteral("-bail"), QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"),
             dataDir() + QStringLiteral("/korvalt.db"), statement});
    else
        process.start(
            QStringLiteral("psql"),
            {QStringLiteral("-qAt"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-d"), m_databaseUrl, QStringLiteral("-c"), statement});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("TestServer::sql: %s failed: %s", qPrintable(statement),
                 process.readAllStandardError().constData());
        // Tells a failed statement from one that returned no rows, which gives an empty text.
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString TestServer::createUser(const QString& email, const QString& password,
                               const QString& mobile) {
    // Counted up for each user, so the made-up mobile numbers differ: the first is 0912 and
    // 1000001, that is 09121000001.
    ++m_usersMade;
    const QString phone = mobile.isEmpty() ? QStringLiteral("0912%1").arg(m_usersMade + 1000000, 7,
                                                                          10, QLatin1Char('0'))
                                           : mobile;
    const Reply registered =
        post(QStringLiteral("auth/register"), Json{{"first_name", "Test"},
                                                   {"last_name", "User"},
                                                   {"mobile", phone.toStdString()},
                                                   {"email", email.toStdString()},
                                                   {"password", password.toStdString()},
                                                   {"locale", "en"}});
    if (registered.status != 201) {
        qWarning("TestServer::createUser: register answered %d %s%s", registered.status,
                 registered.body.constData(), qPrintable(registered.error));
        return {};
    }
    // The code can be read only now, as it is the registration that puts it in the outbox.
    // latestCode() without a purpose takes the newest one for this address.
    const Reply verified =
        post(QStringLiteral("auth/verify"),
             Json{{"email", email.toStdString()}, {"code", latestCode(email).toStdString()}});
    if (verified.status != 200 || !verified.json.is_object() || !verified.json.contains("token")) {
        qWarning("TestServer::createUser: verify answered %d %s%s", verified.status,
                 verified.body.constData(), qPrintable(verified.error));
        return {};
    }
    // The token is what the other calls take to act as this user; on either failure above the
    // result is an empty string.
    return QString::fromStdString(verified.json["token"].get<std::string>());
}
