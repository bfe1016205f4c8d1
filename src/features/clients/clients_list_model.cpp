#include "features/clients/clients_list_model.h"

#include "core/finance/invoice_money.h"
#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "core/utils/search_query.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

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
        m_shown = false;
    }
    const bool sameQuery = m_shown && query == m_query;
    m_query = query;

    const SearchQuery search(query);
    std::vector<const Client *> shown;
    shown.reserve(clients.size());
    QSet<QString> live;
    live.reserve(qsizetype(clients.size()));
    for (const Client& c : clients) {
        live.insert(c.uuid);
        if (search.isEmpty()) {
            shown.push_back(&c);
            continue;
        }
        Cached& cached = m_cache[c.uuid];
        if (!cached.hasHaystack || !(cached.client == c)) {
            cached.client = c;
            cached.haystack = SearchQuery::haystack({c.name, c.company, c.phone, c.email});
            cached.hasHaystack = true;
        }
        if (search.matchesNormalized(cached.haystack)) shown.push_back(&c);
    }
    if (m_cache.size() > live.size()) {
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = live.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Client *a, const Client *b) {
        const int byName = QString::compare(a->name, b->name, Qt::CaseSensitive);
        return byName != 0 ? byName < 0 : a->uuid < b->uuid;
    });

    const QHash<QString, ClientCardFigures> figures = paymentsForClientCard(projects, payments);
    QList<Row> rows;
    rows.reserve(qsizetype(shown.size()));
    for (const Client *c : shown) {
        rows.append(Row{c->uuid,
                        {c->uuid, c->name, c->company, avatarLetter(c->name),
                         detailOf(figures.value(c->uuid))}});
    }
    m_shown = true;
    if (sameQuery) {
        update(std::move(rows));
    } else {
        reset(std::move(rows));
    }
}
