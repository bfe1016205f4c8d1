#pragma once

#include "core/platform/http_transport.h"

#include <QStringList>

// The real network, with every request's path noted (the part after
// "/api/v1/", e.g. "auth/login").
class CountingTransport final : public HttpTransport {
  public:
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // How many requests went to exactly this path.
    [[nodiscard]] int count(const QString& path) const { return int(paths.count(path)); }

    QStringList paths;

  private:
    NetworkHttpTransport m_inner;
};
