/*
 * Registers handlers with the HTTP server under /api/v1/, each wrapped so that what it throws
 * becomes a JSON response. User routes add a login check inside that wrapper, so a failed login is
 * answered by the same catch chain.
 */
#include "router.h"

#include "accounts.h"
#include "http_util.h"

#include <iostream>

namespace {

// Both delete methods share one verb; they differ only in whether add() tells the server to expect
// a body.
const char *verb(Router::Method method) {
    switch (method) {
        case Router::Method::Get:
            return "GET";
        case Router::Method::Post:
            return "POST";
        case Router::Method::Put:
            return "PUT";
        case Router::Method::Delete:
        case Router::Method::DeleteWithBody:
            return "DELETE";
    }
    return "GET";
}

}  // namespace

Router::Router(HttpServer& server, ServerContext& context) : m_server(server), m_context(context) {}

void Router::add(Method method, const std::string& pattern, PublicHandler handler) {
    auto guarded = [handler = std::move(handler)](const Request& req, Response& res) {
        try {
            handler(req, res);
        } catch (const HttpError& error) {
            sendJson(res, error.status(), error.body());
        } catch (const DbBusy& error) {
            // Nothing was stored, or what was is what a repeat stores again.
            std::cerr << "korvalt-server: " << req.method << ' ' << req.path
                      << " busy: " << error.what() << std::endl;
            // Discards whatever the handler had set before it threw; Retry-After therefore has to
            // be added after this line.
            res = Response{};
            res.set_header("Retry-After", "1");
            sendJson(res, 503, Json{{"message", "busy"}});
        } catch (const std::exception& error) {
            std::cerr << "korvalt-server: " << req.method << ' ' << req.path
                      << " failed: " << error.what() << std::endl;
            // The client gets a fixed message; the exception's text goes only to the log.
            sendJson(res, 500, Json{{"message", "server_error"}});
        } catch (...) {
            std::cerr << "korvalt-server: " << req.method << ' ' << req.path << " failed"
                      << std::endl;
            sendJson(res, 500, Json{{"message", "server_error"}});
        }
    };
    const bool takesBody =
        method == Method::Post || method == Method::Put || method == Method::DeleteWithBody;
    m_server.route(verb(method), "/api/v1/" + pattern, takesBody, std::move(guarded));
}

void Router::publicRoute(Method method, const std::string& pattern, PublicHandler handler) {
    add(method, pattern, std::move(handler));
}

void Router::userRoute(Method method, const std::string& pattern, UserHandler handler) {
    // Runs for each request: if authenticate throws, the handler is never reached. The lambda
    // keeps `this`, so the Router must outlive the routes it registered.
    add(method, pattern, [this, handler = std::move(handler)](const Request& req, Response& res) {
        const AuthUser user = authenticate(m_context, req);
        handler(req, res, user);
    });
}
