#include "features/clients/clients_list_model.h"

#include "core/finance/invoice_money.h"
#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "core/utils/search_query.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Repository lists share their texts with the cache, so most checks end at
// the pointer.
bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool isSet(const std::optional<QString>& uuid) {
    return uuid.has_value() && !uuid->isEmpty();
}

QString detailOf(const ClientCardFigures& f) {
    return Localization::text("clients.projects_count",
                              {{QStringLiteral("count"), Formats::number(f.projects)}}) +
           QStringLiteral(" · ") + Localization::text("clients.total_received") +
           QStringLiteral(": ") + Formats::money(f.received);
}

}  // namespace

QHash<QString, ClientCardFigures> paymentsForClientCard(
    const std::vector<Project>& projects, const std::vector<PaymentRecord>& payments) {
    QHash<QString, ClientCardFigures> figures;
    QHash<QString, QString> clientOfProject;
    clientOfProject.reserve(qsizetype(projects.size()));
    for (const Project& p : projects) {
        if (!isSet(p.clientUuid) || clientOfProject.contains(p.uuid)) continue;
        clientOfProject.insert(p.uuid, *p.clientUuid);
        ++figures[*p.clientUuid].projects;
    }
    for (const PaymentRecord& pay : payments) {
        const QString own = isSet(pay.clientUuid) ? *pay.clientUuid : QString();
        const QString viaProject =
            isSet(pay.projectUuid) ? clientOfProject.value(*pay.projectUuid) : QString();
        if (!own.isEmpty()) {
            qint64& sum = figures[own].received;
            sum = InvoiceMoney::addSaturating(sum, pay.amount);
        }
        if (!viaProject.isEmpty() && viaProject != own) {
            qint64& sum = figures[viaProject].received;
            sum = InvoiceMoney::addSaturating(sum, pay.amount);
        }
    }
    return figures;
}

QString avatarLetter(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? name.left(end) : name.left(1);
}

ClientsListModel::ClientsListModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"},
                    {NameRole, "name"},
                    {CompanyRole, "company"},
                    {AvatarRole, "avatar"},
                    {DetailRole, "detail"}},
                   parent) {}

void ClientsListModel::show(const std::vector<Client>& clients,
                            const std::vector<Project>& projects,
                            const std::vector<PaymentRecord>& payments, const QString& query) {
    const QString language = Formats::language();
    if (language != m_language) {
        m_language = language;
        m_cache.clear();
        m_order.clear();
        m_shown = false;
    }
    const bool sameQuery = m_shown && query == m_query;
    m_query = query;

    bool reorder = clients.size() != m_order.size();
    m_cache.reserve(clients.size());
    for (const Client& c : clients) {
        auto [it, added] = m_cache.try_emplace(c.uuid);
        Cached& cached = it->second;
        if (added) {
            cached.client = c;
            reorder = true;
            continue;
        }
        const Client& old = cached.client;
        if (sameText(old.name, c.name) && sameText(old.company, c.company) &&
            sameText(old.phone, c.phone) && sameText(old.email, c.email) &&
            sameText(old.notes, c.notes))
            continue;
        if (!sameText(old.name, c.name)) reorder = true;
        cached.client = c;
        cached.hasRow = false;
        cached.hasHaystack = false;
    }
    if (reorder) {
        // Deleted clients leave the cache; the rest is sorted anew.
        QSet<QString> live;
        live.reserve(qsizetype(clients.size()));
        for (const Client& c : clients) live.insert(c.uuid);
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = live.contains(it->first) ? std::next(it) : m_cache.erase(it);
        m_order.clear();
        m_order.reserve(m_cache.size());
        for (auto& [uuid, cached] : m_cache) m_order.push_back(&cached);
        std::stable_sort(m_order.begin(), m_order.end(), [](const Cached *a, const Cached *b) {
            const int byName = QString::compare(a->client.name, b->client.name, Qt::CaseSensitive);
            return byName != 0 ? byName < 0 : a->client.uuid < b->client.uuid;
        });
    }

    const QHash<QString, ClientCardFigures> figures = paymentsForClientCard(projects, payments);
    const SearchQuery search(query);
    QList<Row> rows;
    rows.reserve(qsizetype(m_order.size()));
    for (Cached *entry : m_order) {
        Cached& c = *entry;
        if (!search.isEmpty()) {
            if (!c.hasHaystack) {
                c.haystack = SearchQuery::haystack(
                    {c.client.name, c.client.company, c.client.phone, c.client.email});
                c.hasHaystack = true;
            }
            if (!search.matchesNormalized(c.haystack)) continue;
        }
        const ClientCardFigures f = figures.value(c.client.uuid);
        if (!c.hasRow || f.projects != c.figures.projects || f.received != c.figures.received) {
            c.figures = f;
            const QString& uuid = c.client.uuid;
            c.row = Row{
                uuid,
                {uuid, c.client.name, c.client.company, avatarLetter(c.client.name), detailOf(f)}};
            c.hasRow = true;
        }
        rows.append(c.row);
    }
    m_shown = true;
    if (sameQuery) {
        update(std::move(rows));
    } else {
        reset(std::move(rows));
    }
}
