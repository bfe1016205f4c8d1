/*
 * Notes each path before sending, so failed requests count too.
 */
#include "support/counting_transport.h"

QCoro::Task<HttpResponse> CountingTransport::send(HttpRequest request) {
    paths.append(request.url.path().section(QStringLiteral("/api/v1/"), 1));
    co_return co_await m_inner.send(std::move(request));
}
