/*
 * Plays the server for client tests and builds the installation around it. A request is recorded
 * and announced first, may then wait on a hold, and picks its reply only once it is let through.
 * The environment ties a fresh store, the API client and a test clock together, and keeps the
 * transport so that the client can be rebuilt over it.
 */
#include "support/fake_http_transport.h"

#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "support/store_fixture.h"

#include <QCoroSignal>

QCoro::Task<HttpResponse> FakeHttpTransport::send(HttpRequest request) {
    requests.append(request);
    emit requestArrived();
    if (m_holding && request.url.path().endsWith(m_holdPath)) {
        const int ticket = m_nextTicket++;
        m_tickets.append(ticket);
        ++m_waiting;
        // The signal wakes every waiter, and those not meant wait again: with tickets 0 and 1
        // waiting, released(0) frees the first and the second loops.
        for (;;) {
            const int let = co_await qCoro(this, &FakeHttpTransport::released);
            if (let == ticket || let == -1) break;
        }
        m_tickets.removeOne(ticket);
        --m_waiting;
    }
    // Chosen after the wait, so a queued reply goes to whichever request gets through first, not
    // to the one that arrived first.
    if (!m_queue.empty()) {
        HttpResponse r = std::move(m_queue.front());
        m_queue.pop_front();
        co_return r;
    }
    if (m_handler) co_return m_handler(request);
    co_return HttpResponse::reply(200, "{}");
}

void FakeHttpTransport::release() {
    // Cleared before the signal, so a follow-up request sent by a resumed caller is not held.
    m_holding = false;
    emit released(-1);
}

void FakeHttpTransport::releaseOne() {
    if (!m_tickets.isEmpty()) emit released(m_tickets.first());
}

Json FakeHttpTransport::jsonBody(const HttpRequest& request) {
    if (request.body.isEmpty()) return nullptr;
    // With exceptions off, a malformed body gives a discarded value instead of a throw.
    return Json::parse(request.body.constData(), request.body.constData() + request.body.size(),
                       nullptr, false);
}

Json FakeHttpTransport::lastJsonBody() const {
    return requests.isEmpty() ? Json(nullptr) : jsonBody(requests.last());
}

QList<HttpRequest> FakeHttpTransport::requestsTo(const QString& path) const {
    QList<HttpRequest> out;
    for (const auto& r : requests) {
        // The path must be whole after the prefix: for /api/v1/auth/login, "auth/login" matches
        // and "login" does not.
        if (r.url.path().endsWith(QStringLiteral("/api/v1/") + path)) out.append(r);
    }
    return out;
}

ClientEnv::ClientEnv(std::shared_ptr<HttpTransport> transport)
    : store(std::make_unique<StoreFixture>()) {
    Providers::resetForTesting();
    store->open();
    if (!transport) {
        auto fake = std::make_shared<FakeHttpTransport>();
        // Stays null when the test brings its own transport, so fake() may be used only without
        // one.
        m_fake = fake.get();
        transport = fake;
    }
    m_transport = transport;
    setApiClient(std::make_unique<ApiClient>(m_transport));
    DeviceClock::setSourceForTesting([this] { return now; });
}

ClientEnv::~ClientEnv() {
    Providers::resetForTesting();
    // The clock source captures this object, so it must be removed before the object goes.
    DeviceClock::setSourceForTesting({});
    store.reset();
}

void ClientEnv::dropHolders() {
    Providers::resetForTesting();
    // The API client comes back over the same transport.
    setApiClient(std::make_unique<ApiClient>(m_transport));
}

void ClientEnv::givenSignedIn(const QString& token, qint64 userId) {
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::token), token);
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::user),
                           QString::fromStdString(userJson(userId).dump()));
    dropHolders();
}

Json userJson(qint64 id, const QString& email) {
    Json u = Json::object();
    u["id"] = id;
    u["first_name"] = "Ann";
    u["last_name"] = "Lee";
    u["mobile"] = "09120000000";
    u["email"] = email.toStdString();
    u["locale"] = "en";
    u["job_title"] = nullptr;
    u["two_factor_enabled"] = false;
    u["bank_holder_name"] = "";
    u["bank_name"] = "";
    u["bank_card_number"] = "";
    u["bank_sheba"] = "";
    return u;
}
