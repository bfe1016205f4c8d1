#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// What each client card counts, in one pass over the projects and payments:
// the client's projects, and every payment the client card's rule
// (PaymentAttribution::forClientCard) gives them, each once, with its sign.
struct ClientCardFigures {
    int projects = 0;
    qint64 received = 0;
};
[[nodiscard]] QHash<QString, ClientCardFigures> paymentsForClientCard(
    const std::vector<Project>& projects, const std::vector<PaymentRecord>& payments);

// Which client's figures each project and payment adds to, kept by place in
// the lists last counted: between saves they stand where they stood, with the
// same clients, so a saved payment costs no lookups and one added or deleted
// shifts the walk by one. A changed project links everything anew.
class ClientCardLinks {
  public:
    // A client's figures to add to, or null for a client not counted; what
    // it gives must stay valid until forget().
    using FiguresOf = std::function<ClientCardFigures *(const QString& clientUuid)>;

    // Adds every project and payment to the figures figuresOf gives.
    void count(const std::vector<Project>& projects, const std::vector<PaymentRecord>& payments,
               const FiguresOf& figuresOf);
    // Drops the kept links, once figures they point to may have gone.
    void forget();

  private:
    struct ProjectLink {
        QString uuid;
        QString clientUuid;
        ClientCardFigures *figures = nullptr;
    };
    struct PaymentLink {
        QString uuid;
        QString clientUuid;
        QString projectUuid;
        ClientCardFigures *own = nullptr;
        ClientCardFigures *via = nullptr;
    };

    std::vector<ProjectLink> m_projects;
    // Where each project uuid with a client is first listed in m_projects,
    // kept with the links, so a payment added or moved costs one look-up
    // instead of an index of every project.
    QHash<QStringView, qsizetype> m_projectAt;
    std::vector<PaymentLink> m_payments;
};

// The first user-perceived character of a name (an emoji with its modifiers,
// a letter with its marks), or "?" for an empty name.
[[nodiscard]] QString avatarLetter(const QString& name);

// The client cards: those the query finds in name, company, phone or e-mail,
// by name in code-unit order (equal names by uuid).
class ClientsListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the clients screen")

  public:
    enum Role { UuidRole = Qt::UserRole + 1, NameRole, CompanyRole, AvatarRole, DetailRole };

    explicit ClientsListModel(QObject *parent = nullptr);

    // A keyed update when only the records changed; a reset when the query
    // or the language did.
    void show(const std::vector<Client>& clients, const std::vector<Project>& projects,
              const std::vector<PaymentRecord>& payments, const QString& query);

  private:
    // Each client's finished row and search text, kept until the client or
    // their figures change, and the order by name, kept until a name does:
    // a saved payment then costs one row, not a sort and 10,000 rows.
    struct Cached {
        Client client;
        Row row;
        bool hasRow = false;
        // Where m_texts has the search text, -1 until it is made and once
        // the client's texts change.
        qsizetype textFrom = -1;
        qsizetype textSize = 0;
        // The entry's place in m_order and m_cards.
        std::size_t slot = SIZE_MAX;
    };
    // What each pass counts and compares of a card, side by side in the
    // order by name, so a pass over every card reads one small array
    // instead of every entry.
    struct Card {
        // The figures the row shows, and those this pass counts.
        ClientCardFigures figures;
        ClientCardFigures fresh;
        // Where the last list shown has the card, -1 when the query left it out.
        qsizetype shownRow = -1;

        [[nodiscard]] bool moved() const {
            return fresh.projects != figures.projects || fresh.received != figures.received;
        }
    };

    // Node-based, so the order and the links can hold pointers across inserts.
    std::unordered_map<QString, Cached> m_cache;
    std::vector<Cached *> m_order;
    std::vector<Card> m_cards;
    // Every card's search text end to end in the order by name, card i's
    // from m_textAt[i] to m_textAt[i + 1], so a query reads one contiguous
    // text instead of one per entry. Made again by the next query once a
    // text or the order changes.
    QString m_texts;
    std::vector<qsizetype> m_textAt;
    bool m_textsKept = false;
    // The entries in the order of the last clients given.
    std::vector<Cached *> m_byInput;
    // Point into the cards' fresh figures.
    ClientCardLinks m_links;
    QString m_language;
    QString m_query;
    bool m_shown = false;
};
