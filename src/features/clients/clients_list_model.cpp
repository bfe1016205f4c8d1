/*
 * Counts each client's projects and received money and keeps the rows of a searchable client list,
 * remaking only what changed since the last call. show() matches its cache to the given clients,
 * sorts again when names or membership changed, lets ClientCardLinks::count fill the fresh
 * figures, and then replaces single rows or filters all cards. m_byInput and m_order point into
 * m_cache, m_cards runs parallel to m_order, and the links point into m_cards. A reorder must
 * therefore finish, and the links be forgotten, before counting.
 */
#include "features/clients/clients_list_model.h"

#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/finance/payment_attribution.h"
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
    // Copies of a QString share one buffer until one is written to, so equal pointer and length
    // prove equality without reading the characters. Anything else falls through to a full
    // comparison, so the shortcut affects speed, not the result.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool isSet(const std::optional<QString>& uuid) {
    return MoneyRules::hasValue(uuid);
}

// A static, so that the two helpers below can return a reference that stays valid.
const QString& noText() {
    static const QString none;
    return none;
}

// The uuid, or an empty text when none is set, without a copy.
const QString& orNone(const std::optional<QString>& uuid) {
    // The reference points into the argument, so the optional must outlive its use.
    return isSet(uuid) ? *uuid : noText();
}

// The value, or an empty text when there is none, without a copy.
const QString& valueOrNone(const std::optional<QString>& text) {
    // Must give the same text as the value_or(QString()) that count stores in a project link;
    // otherwise the check for unchanged projects would keep failing.
    return text ? *text : noText();
}

QString detailOf(const ClientCardFigures& f) {
    return Localization::text("clients.projects_count",
                              {{QStringLiteral("count"), Formats::number(f.projects)}}) +
           QStringLiteral(" · ") + Localization::text("clients.total_received") + Formats::colon() +
           Formats::money(f.received);
}

}  // namespace

// Counts from scratch with a temporary ClientCardLinks. The links hold pointers to the figures
// while more are added, so they are gathered in a std::unordered_map, whose elements stay put when
// it grows, and copied to a QHash afterwards.
QHash<QString, ClientCardFigures> paymentsForClientCard(
    const std::vector<Project>& projects, const std::vector<PaymentRecord>& payments) {
    std::unordered_map<QString, ClientCardFigures> byClient;
    ClientCardLinks().count(projects, payments,
                            [&byClient](const QString& uuid) { return &byClient[uuid]; });
    QHash<QString, ClientCardFigures> figures;
    figures.reserve(qsizetype(byClient.size()));
    for (const auto& [uuid, f] : byClient) figures.insert(uuid, f);
    return figures;
}

// Takes the first whole grapheme, not the first code unit: an "e" followed by a combining accent
// gives a boundary at 2, so both units are kept. Without a boundary it falls back to one unit, and
// an empty name gives "?".
QString avatarLetter(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? name.left(end) : name.left(1);
}

// The roles stand in the same order as the values makeRow fills in show(); change both together.
ClientsListModel::ClientsListModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"},
                    {NameRole, "name"},
                    {CompanyRole, "company"},
                    {AvatarRole, "avatar"},
                    {DetailRole, "detail"}},
                   parent) {}

// Needed whenever the figures that earlier links point to may have moved or gone. The next count
// then has no link to reuse and asks figuresOf again.
void ClientCardLinks::forget() {
    m_projects.clear();
    m_projectAt.clear();
    m_payments.clear();
}

// Adds to the figures without clearing them, so the caller must zero them first. The pointers
// figuresOf returns are kept for later calls and must stay valid until forget(); a null one means
// that client is not counted.
void ClientCardLinks::count(const std::vector<Project>& projects,
                            const std::vector<PaymentRecord>& payments,
                            const FiguresOf& figuresOf) {
    // The comparison goes by position and stops at the first difference, so a project added, moved
    // or given to another client rebuilds all the project links.
    bool projectsKept = m_projects.size() == projects.size();
    for (std::size_t i = 0; projectsKept && i < projects.size(); ++i) {
        const ProjectLink& link = m_projects[i];
        projectsKept = sameText(link.uuid, projects[i].uuid) &&
                       sameText(link.clientUuid, valueOrNone(projects[i].clientUuid));
    }
    if (!projectsKept) {
        m_projects.clear();
        m_projects.reserve(projects.size());
        // Payment links go as well, since their via pointer was found through the old table of
        // projects.
        m_payments.clear();
        m_projectAt.clear();
        m_projectAt.reserve(qsizetype(projects.size()));
        for (const Project& p : projects) {
            ProjectLink link{p.uuid, p.clientUuid.value_or(QString())};
            m_projects.push_back(std::move(link));
            ProjectLink& kept = m_projects.back();
            // Each project's client; a uuid listed twice keeps its first.
            if (isSet(p.clientUuid) && !m_projectAt.contains(kept.uuid)) {
                // A repeat of a uuid already entered still gets a link, to keep positions equal to
                // the list's, but no figures, so the project counts once.
                m_projectAt.insert(kept.uuid, qsizetype(m_projects.size() - 1));
                kept.figures = figuresOf(kept.clientUuid);
            }
        }
    }
    // Gives nothing for a project that is not listed or has no client.
    const auto clientOfProject = [this](const QString& project) -> std::optional<QString> {
        const auto it = m_projectAt.constFind(project);
        if (it == m_projectAt.cend()) return std::nullopt;
        return m_projects[std::size_t(*it)].clientUuid;
    };
    // Runs on kept and rebuilt links alike, because the caller's figures start from zero each
    // time.
    for (const ProjectLink& link : m_projects)
        if (link.figures) ++link.figures->projects;

    // Resolves a payment to the figures it feeds: its own client's, its project's client's, both
    // or neither.
    const auto linkOf = [&](const PaymentRecord& pay, const QString& client,
                            const QString& project) {
        PaymentLink link{pay.uuid, client, project};
        const PaymentAttribution::CardClients counts =
            PaymentAttribution::forClientCard(pay, clientOfProject);
        if (counts.own) link.own = figuresOf(*counts.own);
        if (counts.viaProject) link.via = figuresOf(*counts.viaProject);
        return link;
    };
    // The amount comes from the payment and is not part of the link, so an edited amount needs no
    // new link.
    const auto add = [](const PaymentLink& link, qint64 amount) {
        if (link.own) link.own->received = InvoiceMoney::addSaturating(link.own->received, amount);
        if (link.via) link.via->received = InvoiceMoney::addSaturating(link.via->received, amount);
    };
    if (m_payments.size() == payments.size()) {
        // As many payments as last time (a saved one, say): each link is
        // checked where it stands and stays there, so the walk writes only
        // the figures and the links of payments that changed.
        for (std::size_t i = 0; i < payments.size(); ++i) {
            const PaymentRecord& pay = payments[i];
            const QString& client = orNone(pay.clientUuid);
            const QString& project = orNone(pay.projectUuid);
            PaymentLink& link = m_payments[i];
            // One payment deleted and another added also ends up here, with equal counts; the
            // links between the two places no longer match and are made again, which costs time
            // but counts right.
            if (!sameText(link.uuid, pay.uuid) || !sameText(link.clientUuid, client) ||
                !sameText(link.projectUuid, project))
                link = linkOf(pay, client, project);
            add(link, pay.amount);
        }
        return;
    }
    // Otherwise payments are walked beside the links of last time: one
    // added or deleted shifts the walk by one. The links kept move over, so
    // the walk writes no reference counts.
    std::vector<PaymentLink> old = std::move(m_payments);
    // A moved-from vector has no promised content; clearing it makes it empty for certain.
    m_payments.clear();
    m_payments.reserve(payments.size());
    std::size_t next = 0;
    for (const PaymentRecord& pay : payments) {
        const QString& client = orNone(pay.clientUuid);
        const QString& project = orNone(pay.projectUuid);
        PaymentLink *before = nullptr;
        // Looks at two old links at most. From A, B, C to A, C: at C, next is 1, B does not match,
        // C at 2 does, and next becomes 3. From A, B to A, X, B: X matches nothing, next stays 1
        // and B is found there. Where two neighbours went at once, the later links are simply
        // resolved anew.
        for (std::size_t at = next; at < old.size() && at <= next + 1; ++at) {
            if (!sameText(old[at].uuid, pay.uuid)) continue;
            before = &old[at];
            next = at + 1;
            break;
        }
        // The same payment with a changed client or project still moves the walk on, but its old
        // pointers no longer apply.
        if (before && sameText(before->clientUuid, client) &&
            sameText(before->projectUuid, project)) {
            m_payments.push_back(std::move(*before));
        } else {
            m_payments.push_back(linkOf(pay, client, project));
        }
        add(m_payments.back(), pay.amount);
    }
}

void ClientsListModel::show(const std::vector<Client>& clients,
                            const std::vector<Project>& projects,
                            const std::vector<PaymentRecord>& payments, const QString& query) {
    const QString language = Formats::language();
    // Rows hold localized text, so none survive a change of language. Everything that points into
    // m_cache is emptied with it, and clearing m_shown makes this call end in reset().
    if (language != m_language) {
        m_language = language;
        m_cache.clear();
        m_order.clear();
        m_cards.clear();
        m_textsKept = false;
        m_byInput.clear();
        m_links.forget();
        m_shown = false;
    }
    const bool sameQuery = m_shown && query == m_query;
    m_query = query;

    // Catches a change in the number of clients; one client swapped for another leaves the size
    // equal and is caught by the added flag below.
    bool reorder = clients.size() != m_order.size();
    bool textChanged = false;
    m_cache.reserve(clients.size());
    // The repository keeps its order between saves, so each client is
    // usually where it was last time and needs no lookup.
    std::vector<Cached *> byInput;
    byInput.reserve(clients.size());
    for (const Client& c : clients) {
        const std::size_t at = byInput.size();
        // The pointers from last time still hold: m_byInput has the entries of that call's
        // clients, and only entries of clients not in that list were erased after it.
        Cached *entry = at < m_byInput.size() && sameText(m_byInput[at]->client.uuid, c.uuid)
                            ? m_byInput[at]
                            : nullptr;
        if (!entry) {
            auto [it, added] = m_cache.try_emplace(c.uuid);
            entry = &it->second;
            // The copy is made at once, so the comparison below finds nothing changed; reorder
            // alone carries the news.
            if (added) {
                entry->client = c;
                reorder = true;
            }
        }
        byInput.push_back(entry);
        Cached& cached = *entry;
        const Client& old = cached.client;
        // A change in any other field leaves the cached copy as it was, so a field newly shown or
        // searched must be added here.
        if (sameText(old.name, c.name) && sameText(old.company, c.company) &&
            sameText(old.phone, c.phone) && sameText(old.email, c.email) &&
            sameText(old.notes, c.notes))
            continue;
        if (!sameText(old.name, c.name)) reorder = true;
        textChanged = true;
        cached.client = c;
        // Without these two resets the card would keep its old row, and the old search text would
        // be copied over.
        cached.hasRow = false;
        cached.textFrom = -1;
    }
    m_byInput = std::move(byInput);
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
        // Names compare case-sensitively, and the uuid breaks ties. As uuids are unique in the
        // cache, the result does not depend on the order in which the map is walked.
        std::stable_sort(m_order.begin(), m_order.end(), [](const Cached *a, const Cached *b) {
            const int byName = QString::compare(a->client.name, b->client.name, Qt::CaseSensitive);
            return byName != 0 ? byName < 0 : a->client.uuid < b->client.uuid;
        });
        // Each card's figures follow it to its new place.
        std::vector<Card> cards(m_order.size());
        // The old slot must be read before it is overwritten. Afterwards m_cards[i] and m_order[i]
        // belong to the same client again.
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            Cached& c = *m_order[i];
            if (c.slot < m_cards.size()) cards[i] = m_cards[c.slot];
            c.slot = i;
        }
        m_cards = std::move(cards);
    }
    // Only the fresh figures are zeroed, as count adds to them; the ones last shown stay for
    // moved() to compare against.
    for (Card& card : m_cards) card.fresh = {};

    // The links point into entries, and a reorder may have dropped some.
    if (reorder) m_links.forget();
    // Kept links point to the fresh figures inside m_cards, a vector replaced only by a reorder.
    // Payments of clients not in the list get null and are skipped.
    m_links.count(projects, payments, [this](const QString& uuid) -> ClientCardFigures * {
        const auto it = m_cache.find(uuid);
        return it == m_cache.end() ? nullptr : &m_cards[it->second.slot].fresh;
    });
    const auto makeRow = [](Cached& c, const ClientCardFigures& figures) {
        const QString& uuid = c.client.uuid;
        c.row = Row{uuid,
                    {uuid, c.client.name, c.client.company, avatarLetter(c.client.name),
                     detailOf(figures)}};
        c.hasRow = true;
    };
    // The same cards in the same order as last time (a saved payment, say):
    // only those whose figures moved are made again and told.
    if (sameQuery && !reorder && !textChanged) {
        for (std::size_t i = 0; i < m_cards.size(); ++i) {
            Card& card = m_cards[i];
            // A filtered-out card keeps its old figures on purpose: moved() then stays true, and
            // its row is made again once a query brings it back.
            if (card.shownRow < 0 || !card.moved()) continue;
            card.figures = card.fresh;
            Cached& c = *m_order[i];
            makeRow(c, card.figures);
            replaceValues(card.shownRow, c.row.values);
        }
        return;
    }
    const SearchQuery search(query);
    // m_textAt goes by position in m_order, so a new order spoils it just as a new text does.
    if (reorder || textChanged) m_textsKept = false;
    // Stale texts are made again in the pass that searches them: a kept one
    // is copied from the old text, only a changed client's is normalised.
    const bool makeTexts = !search.isEmpty() && !m_textsKept;
    QString texts;
    if (makeTexts) {
        texts.reserve(m_texts.size());
        m_textAt.clear();
        m_textAt.reserve(m_order.size() + 1);
    }
    QList<Row> rows;
    rows.reserve(qsizetype(m_order.size()));
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        Card& card = m_cards[i];
        // Cleared for each card, so that one the search drops is passed over by the quick path of
        // the next call.
        card.shownRow = -1;
        if (!search.isEmpty()) {
            QStringView text;
            if (makeTexts) {
                Cached& c = *m_order[i];
                const qsizetype from = texts.size();
                // The offset still refers to the old m_texts, which stays untouched until the pass
                // is over. After a reorder this is how a client's text is found at its former
                // place.
                if (c.textFrom >= 0) {
                    texts.append(QStringView(m_texts).sliced(c.textFrom, c.textSize));
                } else {
                    texts.append(SearchQuery::haystack(
                        {c.client.name, c.client.company, c.client.phone, c.client.email}));
                }
                c.textFrom = from;
                c.textSize = texts.size() - from;
                m_textAt.push_back(from);
                // This view is used before the next append, which might move the buffer.
                text = QStringView(texts).sliced(from);
            } else {
                text = QStringView(m_texts).sliced(m_textAt[i], m_textAt[i + 1] - m_textAt[i]);
            }
            if (!search.matchesNormalized(text)) continue;
        }
        Cached& c = *m_order[i];
        // Rows outlive a change of query, so a new search reuses those whose client and figures
        // are unchanged.
        if (!c.hasRow || card.moved()) {
            card.figures = card.fresh;
            makeRow(c, card.figures);
        }
        card.shownRow = rows.size();
        rows.append(c.row);
    }
    if (makeTexts) {
        // The closing offset lets slice i end where i + 1 begins, for the last card too. Old texts
        // "ab" and "cde" in swapped order become "cdeab" with offsets 0, 3 and 5.
        m_textAt.push_back(texts.size());
        m_texts = std::move(texts);
        m_textsKept = true;
    }
    m_shown = true;
    // sameQuery is false on the first call, after a change of language and for a new query, so
    // those go to reset().
    if (sameQuery) {
        update(std::move(rows));
    } else {
        reset(std::move(rows));
    }
}

#include "moc_clients_list_model.cpp"
