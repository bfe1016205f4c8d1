/*
 * Checks the rules that decide which project and client a payment belongs to, since different
 * views answer that differently. Rows write links as small numbers, which the helpers turn into
 * uuids, a payment, and a fixed set of invoices and projects. The rules differ in whether the
 * invoice's links may stand in for the payment's own, and whether a client may be reached through
 * a project. The last test compares the client list's separate summing code with the client card
 * rule over a grid of link combinations.
 */
#include "core/finance/payment_attribution.h"
#include "core/repos/repos.h"
#include "features/clients/clients_list_model.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QTest>

namespace tst_payment_attribution {

namespace {

// Links are numbers: 0 is none, -1 an empty text.
std::optional<QString> link(int n) {
    if (n == 0) return std::nullopt;
    // Both branches are QString, so -1 gives an optional that is set but holds an empty text. That
    // is not equal to nullopt, which lets rows tell the two apart.
    return n < 0 ? QString() : uuidOf(n);
}

// Invoice 1: project 10, client 1. Invoice 2: client 2, no project.
// Invoice 3: project 20, no client. Invoice 9 is gone.
// Project 10 is client 1's, 20 client 3's, 30 has no client.
const Invoice *invoiceOf(int n) {
    // Built once and kept for the whole run, so the pointers handed out stay valid and callers do
    // not own them.
    static const std::vector<Invoice> invoices = [] {
        std::vector<Invoice> list(3);
        list[0].uuid = uuidOf(1);
        list[0].projectUuid = uuidOf(10);
        list[0].clientUuid = uuidOf(1);
        list[1].uuid = uuidOf(2);
        list[1].clientUuid = uuidOf(2);
        list[2].uuid = uuidOf(3);
        list[2].projectUuid = uuidOf(20);
        return list;
    }();
    // Both 0 (no link) and 9 (a link to an invoice that is gone) end up as a null pointer, which
    // the rules must accept.
    return n >= 1 && n <= 3 ? &invoices[std::size_t(n - 1)] : nullptr;
}

// Stands in for the project lookup the rules take as a callback. Project 30, like any unknown one,
// has no client.
std::optional<QString> clientOfProject(const QString& project) {
    if (project == uuidOf(10)) return uuidOf(1);
    if (project == uuidOf(20)) return uuidOf(3);
    return std::nullopt;
}

// Sets nothing but the uuid and the three links. The uuid is the same for every payment, so a test
// that needs several in one list must replace it.
PaymentRecord payment(int project, int client, int invoice) {
    PaymentRecord p;
    p.uuid = uuidOf(100);
    p.projectUuid = link(project);
    p.clientUuid = link(client);
    p.invoiceUuid = link(invoice);
    return p;
}

// Adds the first three columns of each table here. Rows must start with project, client and
// invoice in this order, since values are matched to columns by position.
void addLinkColumns() {
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("invoice");
}

}  // namespace

class TestPaymentAttribution : public QObject {
    Q_OBJECT

  private slots:
    void ownProjectOnly_data() {
        addLinkColumns();
        QTest::addColumn<bool>("counts");
        QTest::newRow("own project") << 10 << 0 << 0 << true;
        QTest::newRow("own project beside another invoice's") << 10 << 0 << 3 << true;
        // Invoice 1 belongs to project 10, yet that is not enough here: only the payment's own
        // link counts.
        QTest::newRow("only the invoice's project") << 0 << 0 << 1 << false;
        QTest::newRow("another own project") << 30 << 0 << 1 << false;
    }
    void ownProjectOnly() {
        QFETCH(int, project);
        QFETCH(int, client);
        QFETCH(int, invoice);
        QFETCH(bool, counts);
        QCOMPARE(
            PaymentAttribution::countsForOwnProject(payment(project, client, invoice), uuidOf(10)),
            counts);
    }

    void ownProjectOrAnInvoiceOfIt_data() {
        addLinkColumns();
        QTest::addColumn<bool>("counts");
        QTest::newRow("own project") << 10 << 0 << 0 << true;
        QTest::newRow("an invoice of the project") << 0 << 0 << 1 << true;
        // One match is enough: the payment names project 30 itself, but its invoice 1 is in the
        // project's set, so it counts.
        QTest::newRow("another own project, an invoice of it") << 30 << 0 << 1 << true;
        QTest::newRow("another invoice") << 0 << 0 << 3 << false;
        QTest::newRow("nothing") << 0 << 1 << 0 << false;
    }
    void ownProjectOrAnInvoiceOfIt() {
        QFETCH(int, project);
        QFETCH(int, client);
        QFETCH(int, invoice);
        QFETCH(bool, counts);
        // The last argument is the set of invoices belonging to the project. Of the fixture's
        // invoices only invoice 1 is on project 10, so invoice 3 does not match.
        QCOMPARE(PaymentAttribution::countsForDossier(payment(project, client, invoice), uuidOf(10),
                                                      {uuidOf(1)}),
                 counts);
    }

    void theFullRule_data() {
        addLinkColumns();
        QTest::addColumn<int>("expectedProject");
        QTest::addColumn<int>("expectedClient");
        // Project and client are resolved separately. Own links come first, then the invoice's,
        // and for the client the resolved project's client comes last.
        QTest::newRow("own links win") << 30 << 7 << 1 << 30 << 7;
        QTest::newRow("the invoice's links") << 0 << 0 << 1 << 10 << 1;
        QTest::newRow("empty own links are none") << -1 << -1 << 1 << 10 << 1;
        // Neither the payment nor invoice 3 names a client. The invoice gives project 20, and that
        // project's client is 3.
        QTest::newRow("client of the invoice's project") << 0 << 0 << 3 << 20 << 3;
        // Project 20 would lead to client 3, but invoice 2 names client 2 directly, and that goes
        // first.
        QTest::newRow("invoice's client before the own project's") << 20 << 0 << 2 << 20 << 2;
        QTest::newRow("client of the own project") << 20 << 0 << 0 << 20 << 3;
        QTest::newRow("project without client") << 30 << 0 << 0 << 30 << 0;
        // With the invoice gone and no own links there is nothing left to fall back on, so both
        // come out unset.
        QTest::newRow("vanished invoice") << 0 << 0 << 9 << 0 << 0;
    }
    void theFullRule() {
        QFETCH(int, project);
        QFETCH(int, client);
        QFETCH(int, invoice);
        QFETCH(int, expectedProject);
        QFETCH(int, expectedClient);
        const PaymentRecord p = payment(project, client, invoice);
        QCOMPARE(PaymentAttribution::fullProject(p, invoiceOf(invoice)), link(expectedProject));
        QCOMPARE(PaymentAttribution::fullClient(p, invoiceOf(invoice), clientOfProject),
                 link(expectedClient));
    }

    void theReportsRule_data() {
        addLinkColumns();
        QTest::addColumn<int>("expectedProject");
        QTest::addColumn<int>("expectedClient");
        QTest::newRow("own links") << 30 << 7 << 1 << 30 << 7;
        QTest::newRow("the invoice's links") << 0 << 0 << 1 << 10 << 1;
        QTest::newRow("empty own links take the invoice's") << -1 << -1 << 1 << 10 << 1;
        // No client through a project: without one the client is the payment's or invoice's.
        QTest::newRow("invoice without project") << 0 << 0 << 2 << 0 << 2;
        // The same payment gets client 3 under the full rule. Reports do not look through the
        // project, so here the client stays unset.
        QTest::newRow("invoice's project without client") << 0 << 0 << 3 << 20 << 0;
        // Without an invoice the own links are passed through untouched, so the empty text stays
        // an empty text and is not turned into nullopt.
        QTest::newRow("no invoice keeps the own links as they are") << -1 << 0 << 9 << -1 << 0;
    }
    void theReportsRule() {
        QFETCH(int, project);
        QFETCH(int, client);
        QFETCH(int, invoice);
        QFETCH(int, expectedProject);
        QFETCH(int, expectedClient);
        const auto links =
            PaymentAttribution::forReports(payment(project, client, invoice), invoiceOf(invoice));
        QCOMPARE(links.project, link(expectedProject));
        QCOMPARE(links.client, link(expectedClient));
    }

    // This rule can name two clients for one payment: its own, and the client of its project if
    // that is someone else.
    void theClientCardRule_data() {
        addLinkColumns();
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("viaProject");
        QTest::newRow("own client and its project's other client") << 20 << 1 << 0 << 1 << 3;
        // Project 10 belongs to client 1, who is already the payment's own client. The second
        // field stays unset, otherwise the amount would be added to client 1 twice.
        QTest::newRow("own client of its own project counts once") << 10 << 1 << 0 << 1 << 0;
        QTest::newRow("the invoice plays no part") << 0 << 0 << 1 << 0 << 0;
        QTest::newRow("project without client") << 30 << 0 << 0 << 0 << 0;
        QTest::newRow("empty links") << -1 << -1 << 0 << 0 << 0;
    }
    void theClientCardRule() {
        QFETCH(int, project);
        QFETCH(int, client);
        QFETCH(int, invoice);
        QFETCH(int, own);
        QFETCH(int, viaProject);
        const auto clients =
            PaymentAttribution::forClientCard(payment(project, client, invoice), clientOfProject);
        QCOMPARE(clients.own, link(own));
        QCOMPARE(clients.viaProject, link(viaProject));
    }

    // The clients list keeps its own cached walk for speed; it must add up as the rule says.
    void theClientCardWalkFollowsTheRule() {
        // Same projects as the fixture: 10 is client 1's, 20 client 3's, 30 has none.
        std::vector<Project> projects(3);
        for (int i = 0; i < 3; ++i) projects[std::size_t(i)].uuid = uuidOf(10 * (i + 1));
        projects[0].clientUuid = uuidOf(1);
        projects[1].clientUuid = uuidOf(3);
        // Project 99 is not in the list, so it has no client, just like project 30.
        const auto clientOf = [&projects](const QString& uuid) -> std::optional<QString> {
            const auto project = findByUuid(projects, uuid);
            return project ? project->clientUuid : std::nullopt;
        };
        std::vector<PaymentRecord> payments;
        int n = 100;
        // Covers unset, empty, known, clientless and unknown projects against unset, empty and set
        // clients, with and without an invoice: 6 x 5 x 2 = 60 payments.
        for (int project : {0, -1, 10, 20, 30, 99}) {
            for (int client : {0, -1, 1, 3, 7}) {
                for (int invoice : {0, 1}) {
                    PaymentRecord p = payment(project, client, invoice);
                    p.uuid = uuidOf(n);
                    // The amounts run from 100 to 159 with no repeats, so swapping one payment for
                    // another changes the sum. The uuid above uses the same number before it goes
                    // up.
                    p.amount = n++;
                    payments.push_back(p);
                }
            }
        }
        QHash<QString, qint64> expected;
        for (const PaymentRecord& p : payments) {
            const auto clients = PaymentAttribution::forClientCard(p, clientOf);
            // Both fields may be set, and then the full amount goes to both clients; it is not
            // split.
            if (clients.own) expected[*clients.own] += p.amount;
            if (clients.viaProject) expected[*clients.viaProject] += p.amount;
        }

        const auto figures = paymentsForClientCard(projects, payments);

        // Clients 1, 3 and 7 are the only ones that a payment or project here names.
        for (const QString& client : {uuidOf(1), uuidOf(3), uuidOf(7)})
            QCOMPARE(figures.value(client).received, expected.value(client));
    }
};

KORVALT_TEST_GUILESS_MAIN(TestPaymentAttribution)

}  // namespace tst_payment_attribution
#include "tst_payment_attribution.moc"
