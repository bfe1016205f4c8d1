#pragma once

#include "core/api/api_exception.h"
#include "core/models/stored_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class HttpTransport;
struct HttpRequest;

// A multipart form body: text fields, then files.
struct MultipartForm {
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;
        QString fileName;
        QByteArray mimeType;
        QByteArray bytes;
    };
    QList<Field> fields;
    QList<File> files;
};

// The one gateway to the server's JSON API. Every request gets the base
// address, "Accept: application/json" and, once a token is stored, the bearer
// token (read afresh for each request). Every reply becomes a JSON object;
// every failure becomes ApiException.
class ApiClient {
  public:
    struct Options {
        // Bounds the whole exchange (sign-out must not wait for a dead server).
        std::optional<std::chrono::milliseconds> deadline;
    };

    static constexpr std::chrono::milliseconds kConnectTimeout{12'000};
    // A connected request may run as long as bytes keep moving; silence this
    // long reads as a network failure.
    static constexpr std::chrono::milliseconds kIdleTimeout{60'000};

    explicit ApiClient(std::shared_ptr<HttpTransport> transport);

    // The server's address: the environment's KORVALT_API_URL, else the build's.
    [[nodiscard]] static QString serverAddress();
    // <address>/api/v1/<path>
    [[nodiscard]] static QUrl urlFor(const QString& path);

    QCoro::Task<Json> get(QString path, Options options = {});
    QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt,
                           Options options = {});
    // As post(), giving a successful reply's body as it came, for a caller
    // that reads the text itself; failures throw as post() throws them.
    QCoro::Task<QByteArray> postForText(QString path, Json data);
    QCoro::Task<Json> put(QString path, Json body, Options options = {});
    QCoro::Task<Json> del(QString path, std::optional<Json> data = std::nullopt,
                          Options options = {});
    QCoro::Task<Json> upload(QString path, MultipartForm form, Options options = {});
    // A missing body gives no bytes; failures are "download_failed".
    QCoro::Task<QByteArray> downloadBytes(QString path, Options options = {});
    // GET through the response cache (see ApiCache).
    QCoro::Task<Json> getCached(QString path, bool force, std::chrono::milliseconds maxAge);

  private:
    [[nodiscard]] static HttpRequest makeRequest(const QByteArray& method, const QString& path,
                                                 const Options& options);
    QCoro::Task<Json> run(HttpRequest request);

    std::shared_ptr<HttpTransport> m_transport;
};

// The run's one client, over the real network unless replaced.
ApiClient& apiClientProvider();
// Replaces the run's client (tests; a second server in a tool).
void setApiClient(std::unique_ptr<ApiClient> client);
