#include "router.h"

#include "accounts.h"
#include "connection_gate.h"
#include "http_util.h"

#include <iostream>

namespace {

std::atomic<int> g_inFlight{0};

struct InFlight {
    InFlight() { ++g_inFlight; }
    ~InFlight() { --g_inFlight; }
};

}  // namespace

int requestsInFlight() {
    return g_inFlight.load();
}

Router::Router(httplib::Server& server, ServerContext& context)
    : m_server(server), m_context(context) {}

void Router::add(Method method, const std::string& pattern, PublicHandler handler) {
    auto guarded = [handler = std::move(handler)](const httplib::Request& req,
                                                  httplib::Response& res) {
        const InFlight counted;
        try {
            handler(req, res);
        } catch (const HttpError& error) {
            sendJson(res, error.status(), error.body());
        } catch (const std::exception& error) {
            std::cerr << "korvalt-server: " << req.method << ' ' << req.path
                      << " failed: " << error.what() << std::endl;
            sendJson(res, 500, Json{{"message", "server_error"}});
        }
    };
    const std::string path = "/api/v1/" + pattern;
    if (method == Method::Get) {
        m_server.Get(path, guarded);
        return;
    }
    // Bodies are read here rather than by httplib, which would refuse a
    // JSON body of more than 8 KiB sent without a Content-Type (a client
    // library's default is form-encoded) and try to parse it as a form.
    const std::size_t limit = m_context.config.maxBodyBytes;
    auto reading = [guarded, limit](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
        httplib::Request copy = req;
        std::size_t total = 0;
        auto fits = [&](std::size_t length) { return (total += length) <= limit; };
        bool complete = false;
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormData *current = nullptr;
            complete = reader(
                [&](const httplib::MultipartFormData& part) {
                    current = &copy.files.emplace(part.name, part)->second;
                    return true;
                },
                [&](const char *data, std::size_t length) {
                    if (current) current->content.append(data, length);
                    return fits(length);
                });
        } else {
            complete = reader([&](const char *data, std::size_t length) {
                copy.body.append(data, length);
                return fits(length);
            });
        }
        // A body that stopped early (too large, cut off, malformed) never
        // reaches the handler, and what is left of it is not read.
        if (!complete || total > limit) {
            GatedServer::closeAfterReply();
            res.set_header("Connection", "close");
            if (total > limit || res.status == 413)
                sendJson(res, 413, payloadTooLarge());
            else
                sendJson(res, 400, Json{{"message", "bad_request"}});
            return;
        }
        guarded(copy, res);
    };
    switch (method) {
        case Method::Get:
            break;
        case Method::Post:
            m_server.Post(path, reading);
            break;
        case Method::Put:
            m_server.Put(path, reading);
            break;
        case Method::Delete:
            m_server.Delete(path, reading);
            break;
    }
}

void Router::publicRoute(Method method, const std::string& pattern, PublicHandler handler) {
    add(method, pattern, std::move(handler));
}

void Router::userRoute(Method method, const std::string& pattern, UserHandler handler) {
    add(method, pattern,
        [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            const AuthUser user = authenticate(m_context, req);
            handler(req, res, user);
        });
}
