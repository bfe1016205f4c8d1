#pragma once

#include "http_server.h"
#include "server_context.h"

#include <functional>
#include <string>

// Registers the API's routes under /api/v1/ and gives every handler the same
// frame: HttpError becomes its reply, anything else a logged 500, and routes
// that need a user get one only after the token checked out.
class Router {
  public:
    using PublicHandler = std::function<void(const Request&, Response&)>;
    using UserHandler = std::function<void(const Request&, Response&, const AuthUser&)>;
    // A DELETE takes no body unless its route reads one (the account's own
    // deletion, confirmed by the password).
    enum class Method { Get, Post, Put, Delete, DeleteWithBody };

    Router(HttpServer& server, ServerContext& context);

    // `pattern` is a regular expression relative to /api/v1/.
    void publicRoute(Method method, const std::string& pattern, PublicHandler handler);
    void userRoute(Method method, const std::string& pattern, UserHandler handler);

    [[nodiscard]] ServerContext& context() { return m_context; }

  private:
    void add(Method method, const std::string& pattern, PublicHandler handler);

    HttpServer& m_server;
    ServerContext& m_context;
};
