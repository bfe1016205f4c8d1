/*
 * Builds HTTP requests for the server, sends them through a shared transport and turns the outcome
 * into JSON, raw bytes or an ApiException. The JSON methods fill in a request from makeRequest and
 * pass it to run, while postForText and downloadBytes send it themselves because they need the
 * body untouched. getCached puts ApiCache in front of get and also behind it, as a fallback when
 * the call fails. One client per run sits in clientSlot, which the provider fills on demand and
 * setApiClient can replace.
 */
#include "core/api/api_client.h"

#include "core/api/api_cache.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/models/record_view.h"
#include "core/platform/http_transport.h"
#include "core/utils/provider_registry.h"

#include <QRandomGenerator>

namespace {

// Returned by reference, so the provider, the setter and the reset all work on the same pointer.
// It is created on first use, whatever the order of static initialisation.
std::unique_ptr<ApiClient>& clientSlot() {
    static std::unique_ptr<ApiClient> slot;
    return slot;
}

std::optional<Json> parseObject(const QByteArray& body) {
    if (body.isEmpty()) return std::nullopt;
    const std::string_view text(body.constData(), std::size_t(body.size()));
    // Checked on the raw text, before the parser builds a tree from deeply nested input.
    if (RecordView::nestsDeeperThan(text, RecordView::kMaxParsedNesting)) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which fails the object test below
    // just as an array or a bare number does.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

QByteArray jsonBytes(const Json& value) {
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Quotes and line breaks would end a part header early.
QByteArray headerSafe(const QString& text) {
    // A file called a"b.txt goes out as a%22b.txt; line breaks are dropped, not encoded.
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "").replace('\n', "");
    return out;
}

// Each part is a boundary line, its headers, an empty line, the content and a line break. The
// boundary must be the one named in the request's Content-Type, or the receiver cannot split the
// body.
QByteArray encodeMultipart(const MultipartForm& form, const QByteArray& boundary) {
    QByteArray out;
    for (const auto& field : form.fields) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + headerSafe(field.name) + "\"\r\n\r\n";
        out += field.value.toUtf8() + "\r\n";
    }
    for (const auto& file : form.files) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + headerSafe(file.name) +
               "\"; filename=\"" + headerSafe(file.fileName) + "\"\r\n";
        const QByteArray mime =
            file.mimeType.isEmpty() ? QByteArray("application/octet-stream") : file.mimeType;
        out += "Content-Type: " + headerSafe(QString::fromLatin1(mime)) + "\r\n\r\n";
        out += file.bytes + "\r\n";
    }
    // The two dashes after the boundary mark the end of the form; without them the body reads as
    // cut off.
    out += "--" + boundary + "--\r\n";
    return out;
}

}  // namespace

ApiClient::ApiClient(std::shared_ptr<HttpTransport> transport)
    : m_transport(std::move(transport)) {}

QString ApiClient::serverAddress() {
    // Trimmed first, so a variable holding only spaces counts as unset.
    const QString fromEnv = qEnvironmentVariable("KORVALT_API_URL").trimmed();
    return fromEnv.isEmpty() ? QStringLiteral(KORVALT_API_URL) : fromEnv;
}

QUrl ApiClient::urlFor(const QString& path) {
    // Trailing slashes go, so the join has exactly one: "host//" with "attachments" gives
    // "host/api/v1/attachments".
    QString base = serverAddress();
    while (base.endsWith(u'/')) base.chop(1);
    return QUrl(base + QStringLiteral("/api/v1/") + path);
}

HttpRequest ApiClient::makeRequest(const QByteArray& method, const QString& path,
                                   const Options& options) {
    HttpRequest request;
    request.method = method;
    request.url = urlFor(path);
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    if (const auto token = LocalStore::getSetting(SettingsKeys::key(SettingsKeys::token))) {
        request.headers.append(
            qMakePair(QByteArray("Authorization"), QByteArray("Bearer " + token->toUtf8())));
    }
    request.connectTimeout = kConnectTimeout;
    request.idleTimeout = kIdleTimeout;
    request.deadline = options.deadline;
    return request;
}

namespace {

// Redirect statuses count as failures too: a 302 that gets this far is thrown, not followed.
bool succeeded(const HttpResponse& response) {
    return response.received && response.status >= 200 && response.status <= 299;
}

// Uses the server's own message code if the body is a JSON object, and "error" if that object has
// no message. Any other body gives "network_error" but keeps the status, so an HTML page sent with
// a 502 becomes ("network_error", 502). Without a reply the status is empty.
[[noreturn]] void throwFailure(const HttpResponse& response) {
    const std::optional<int> status =
        response.received ? std::optional<int>(response.status) : std::nullopt;
    if (auto body = response.received ? parseObject(response.body) : std::nullopt) {
        const auto message = body->find("message");
        // The code is copied out before the throw moves the body, since message points into that
        // body.
        const QString code = message == body->end() || message->is_null() ? QStringLiteral("error")
                                                                          : jsonText(*message);
        throw ApiException(code, status, std::move(*body));
    }
    throw ApiException(QStringLiteral("network_error"), status);
}

}  // namespace

QCoro::Task<Json> ApiClient::run(HttpRequest request) {
    const HttpResponse response = co_await m_transport->send(std::move(request));
    if (!succeeded(response)) throwFailure(response);
    // An empty or non-object body on success becomes {}, so callers must check for the members
    // they need instead of expecting a throw.
    co_return parseObject(response.body).value_or(Json::object());
}

QCoro::Task<QByteArray> ApiClient::postForText(QString path, Json data) {
    // Empty options: this request has no overall deadline, only the connect and idle timeouts.
    HttpRequest request = makeRequest("POST", path, {});
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = jsonBytes(data);
    HttpResponse response = co_await m_transport->send(std::move(request));
    if (!succeeded(response)) throwFailure(response);
    co_return std::move(response.body);
}

QCoro::Task<Json> ApiClient::get(QString path, Options options) {
    co_return co_await run(makeRequest("GET", path, options));
}

QCoro::Task<Json> ApiClient::post(QString path, std::optional<Json> data, Options options) {
    HttpRequest request = makeRequest("POST", path, options);
    // Without data neither a body nor a Content-Type is sent; an empty object still goes out as
    // {}.
    if (data) {
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = jsonBytes(*data);
    }
    co_return co_await run(std::move(request));
}

QCoro::Task<Json> ApiClient::put(QString path, Json body, Options options) {
    HttpRequest request = makeRequest("PUT", path, options);
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = jsonBytes(body);
    co_return co_await run(std::move(request));
}

QCoro::Task<Json> ApiClient::del(QString path, std::optional<Json> data, Options options) {
    HttpRequest request = makeRequest("DELETE", path, options);
    if (data) {
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = jsonBytes(*data);
    }
    co_return co_await run(std::move(request));
}

QCoro::Task<Json> ApiClient::upload(QString path, MultipartForm form, Options options) {
    HttpRequest request = makeRequest("POST", path, options);
    // 64 random bits make it very unlikely that a file's bytes contain the boundary. Header and
    // body must use this same value.
    const QByteArray boundary =
        "korvalt-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    request.headers.append(qMakePair(QByteArray("Content-Type"),
                                     QByteArray("multipart/form-data; boundary=" + boundary)));
    request.body = encodeMultipart(form, boundary);
    co_return co_await run(std::move(request));
}

QCoro::Task<QByteArray> ApiClient::downloadBytes(QString path, Options options) {
    const HttpResponse response = co_await m_transport->send(makeRequest("GET", path, options));
    if (response.received && response.status >= 200 && response.status <= 299) {
        // Turns a null array into an empty but non-null one, so a caller testing isNull() does not
        // mistake an empty file for no result.
        co_return response.body.isNull() ? QByteArray("") : response.body;
    }
    // The reply's body is left out here, so the server's own message code does not reach the
    // caller.
    throw ApiException(QStringLiteral("download_failed"),
                       response.received ? std::optional<int>(response.status) : std::nullopt);
}

QCoro::Task<Json> ApiClient::getCached(QString path, bool force, std::chrono::milliseconds maxAge) {
    // force skips only this first look; a failed request can still be answered from the old copy
    // below.
    if (!force) {
        if (auto cached = ApiCache::read(path, maxAge)) co_return std::move(*cached);
    }
    // Kept so that the original error can be rethrown, with its type, once the fallback has found
    // nothing.
    std::exception_ptr failure;
    try {
        Json reply = co_await get(path);
        ApiCache::write(path, reply);
        co_return reply;
    } catch (const ApiException& e) {
        // Never hide an unauthorised or forbidden answer behind old data.
        if (e.status() == 401 || e.status() == 403) throw;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Age no longer matters here: an old answer is preferred to an error.
    if (auto cached = ApiCache::readAny(path)) co_return std::move(*cached);
    std::rethrow_exception(failure);
}

ApiClient& apiClientProvider() {
    return Providers::instance(clientSlot(), [] {
        return std::make_unique<ApiClient>(std::make_shared<NetworkHttpTransport>());
    });
}

void setApiClient(std::unique_ptr<ApiClient> client) {
    // Read before the assignment. The reset is registered only if the slot was empty, so replacing
    // an existing client adds no second one.
    const bool tracked = clientSlot() != nullptr;
    clientSlot() = std::move(client);
    if (!tracked) Providers::track([] { clientSlot().reset(); });
}
