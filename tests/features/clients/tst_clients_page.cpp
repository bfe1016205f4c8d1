/*
 * Tests the client list, the client sheet, the deletion of a client with its undo, and the
 * question to the desktop whether an app handles a link scheme. The list tests either hand plain
 * vectors to ClientsListModel::show or save to the shared repos and watch a ClientsPresenter
 * follow. The sheet tests save records first and call setClientUuid after, since the sheet reads
 * them at that moment and not again. What a sheet does to the outside is caught by a fake opener,
 * a fake clipboard and a ReportSpy. The repos, the language and the current opener are shared by
 * the whole process, so a test that changes them must not leave them changed for the next.
 */
#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/platform/url_opener.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/formats.h"
#include "core/widgets/delete_with_undo.h"
#include "core/widgets/snack_host.h"
#include "features/clients/client_links.h"
#include "features/clients/client_sheet_presenter.h"
#include "features/clients/clients_list_model.h"
#include "features/clients/clients_presenter.h"
#include "support/fake_clipboard.h"
#include "support/fake_url_opener.h"
#include "support/finance_records.h"
#include "support/form_env.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace tst_clients_page {

namespace {

// The uuid comes from n, so a test finds the record again through uuidOf(n), and saving with the
// same n addresses the same client.
Client clientOf(int n, const QString& name, const QString& company = {}, const QString& phone = {},
                const QString& email = {}, const QString& notes = {}) {
    Client c;
    c.uuid = uuidOf(n);
    c.name = name;
    c.company = company;
    c.phone = phone;
    c.email = email;
    c.notes = notes;
    return c;
}

// A client of 0 leaves clientUuid unset, which is how the tests describe a project that belongs to
// nobody.
Project projectOf(int n, int client, const QString& title = QStringLiteral("Site")) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = title;
    if (client) p.clientUuid = uuidOf(client);
    return p;
}

// Zero means "none" for the owners and the invoice. A payment can name a client directly, reach
// one through its project, or do both, and the card tests depend on mixing these freely.
PaymentRecord paymentOf(int n, qint64 amount, int ownClient, int ownProject, int invoice = 0) {
    PaymentRecord p = testPayment(n, invoice, amount);
    if (ownClient) p.clientUuid = uuidOf(ownClient);
    if (ownProject) p.projectUuid = uuidOf(ownProject);
    return p;
}

// Reads the names in row order, so one comparison checks the filter and the sort together.
QStringList namesOf(const ClientsListModel& model) {
    QStringList names;
    for (int row = 0; row < model.count(); ++row)
        names.append(model.value(row, QStringLiteral("name")).toString());
    return names;
}

}  // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each row starts
// with its own FormEnv. noClientIsTheEmptyState, for one, needs to start with no client saved by
// an earlier test.
class TestClientsPage : public QObject {
    Q_OBJECT

  private slots:
    // Needed once before the tests, as several of them compare whole translated texts such as
    // "Balance: 0 tomans".
    void initTestCase() { localizationProvider().init(); }
    void init() { m_env = std::make_unique<FormEnv>(); }
    // The old environment must go here and not in init: assigning a new one there would build it
    // while the old one still lived. Cleanup also runs after a failed test.
    void cleanup() { m_env.reset(); }

    void theQuerySearchesFourFieldsButNotNotes_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        // A query of blanks counts as no query and shows both clients. They are given as Sara,
        // Reza and expected as Reza, Sara, so this row checks the order too.
        QTest::newRow("blank query") << "   " << QStringList{"Reza", "Sara"};
        // Lower case against "Noor Studio", so the search must ignore case.
        QTest::newRow("part of the company") << "oor st" << QStringList{"Sara"};
        QTest::newRow("part of the phone") << "345" << QStringList{"Sara"};
        QTest::newRow("part of the e-mail") << "pars.co" << QStringList{"Reza"};
        // No field holds "reza pars" as written: the e-mail has an @ between the two. The row
        // passes if each word is looked for on its own.
        QTest::newRow("words in two fields") << "reza pars" << QStringList{"Reza"};
        // Sara's notes hold this very word, so a match here would mean that the notes had joined
        // the search.
        QTest::newRow("only in the notes") << "mornings" << QStringList{};
    }
    void theQuerySearchesFourFieldsButNotNotes() {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        const std::vector<Client> clients{
            clientOf(1, "Sara", "Noor Studio", "0912 345 6789", "sara@noor.ir", "mornings"),
            clientOf(2, "Reza", "", "021 888", "reza@pars.com")};
        ClientsListModel model;
        model.show(clients, {}, {}, query);
        QCOMPARE(namesOf(model), shown);
    }

    // Capital Latin letters have smaller code units than small ones (B 0x42, Z 0x5A, a 0x61, b
    // 0x62), so Zed comes before alice. A locale-aware comparison would order them otherwise. The
    // two equal names fall back to the uuid: client 1 takes row 3 and client 5 row 4, though 5 is
    // given first.
    void namesSortByCodeUnitsThenUuid() {
        const std::vector<Client> clients{clientOf(5, "bob"), clientOf(4, "Zed"),
                                          clientOf(3, "alice"), clientOf(2, "Bob"),
                                          clientOf(1, "bob")};
        ClientsListModel model;
        model.show(clients, {}, {}, {});
        QCOMPARE(namesOf(model), (QStringList{"Bob", "Zed", "alice", "bob", "bob"}));
        QCOMPARE(model.rowOf(uuidOf(1)), 3);
        QCOMPARE(model.rowOf(uuidOf(5)), 4);
    }

    void cardsCountProjectsAndOwnPaymentsOnce() {
        // C owns projects 10 and 11, D owns 12.
        const std::vector<Project> projects{projectOf(10, 1), projectOf(11, 1), projectOf(12, 2),
                                            projectOf(13, 0)};
        const std::vector<PaymentRecord> payments{
            paymentOf(20, 1000, 1, 10),     // own client and own project of C: once
            paymentOf(21, 500, 2, 11),      // D's, on C's project: both
            paymentOf(22, 70, 0, 12),       // project only: D
            paymentOf(23, 9000, 0, 0, 40),  // invoice only: nobody
            paymentOf(24, -200, 1, 0),      // a giving transfer leg keeps its sign
            paymentOf(25, 300, 0, 13)};     // a project without client: nobody
        // C gets 1000 + 500 - 200 = 1300 and D gets 500 + 70 = 570. Payment 21 is in both sums, so
        // the cards together can show more than was received.
        const auto figures = paymentsForClientCard(projects, payments);
        QCOMPARE(figures.value(uuidOf(1)).projects, 2);
        QCOMPARE(figures.value(uuidOf(1)).received, 1300);
        QCOMPARE(figures.value(uuidOf(2)).projects, 1);
        QCOMPARE(figures.value(uuidOf(2)).received, 570);
        // Project 13 and payments 23 and 25 reach no client, and they must not leave an entry
        // under a null uuid either.
        QCOMPARE(figures.size(), 2);

        ClientsListModel model;
        // The same figures again through the model, now as the text of the card: names put C at
        // row 0 and D at row 1, and 1300 is shown with a group separator.
        model.show({clientOf(1, "C"), clientOf(2, "D")}, projects, payments, {});
        QCOMPARE(model.value(0, "detail").toString(),
                 QStringLiteral("Projects: 2 · Received: 1,300"));
        QCOMPARE(model.value(1, "detail").toString(),
                 QStringLiteral("Projects: 1 · Received: 570"));
    }

    void cardsFollowEachSaveAsAFreshCountWould_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("every card") << QString();
        // Leaves D out, so the cards shown are not the clients' places.
        QTest::newRow("a query") << QStringLiteral("studio");
    }
    void cardsFollowEachSaveAsAFreshCountWould() {
        // One page lives through a run of saves; after each its cards must
        // read as those of a page opened afresh on the same records.
        QFETCH(QString, query);
        // The last save switches both languages, and later tests compare English texts. The
        // localization and Formats each hold a language of their own, so both are remembered and
        // put back.
        const QString language = localizationProvider().language();
        const QString formatsLanguage = Formats::language();
        std::vector<Client> clients{clientOf(1, "C", "Studio C"), clientOf(2, "D"),
                                    clientOf(3, "E", "Studio E")};
        std::vector<Project> projects{projectOf(10, 1), projectOf(11, 2), projectOf(12, 3)};
        std::vector<PaymentRecord> payments;
        // The remainder of n by 4 picks the kind: 0 names client 1, 1 names a project, 2 has just
        // an invoice, 3 has no link at all. For n = 1, 5 and 9 the project is 11, 12 and 10. The
        // numbers go up in twos, which leaves odd ones free for payments added in between, such as
        // 109 between 108 and 110.
        for (int n = 0; n < 12; ++n)
            payments.push_back(paymentOf(100 + 2 * n, 1000 + n, n % 4 == 0 ? 1 : 0,
                                         n % 4 == 1 ? 10 + n % 3 : 0, n % 4 == 2 ? 40 : 0));
        // The steps build on each other: each changes the vectors as the earlier ones left them,
        // so an index such as payments[5] means the place at that moment. Moving, adding or
        // dropping a step changes what the later ones touch.
        const std::vector<std::pair<const char *, std::function<void()>>> saves{
            {"an amount changes", [&] { payments[3].amount += 7; }},
            {"a payment is added between others",
             [&] { payments.insert(payments.begin() + 5, paymentOf(109, 50'000, 2, 0)); }},
            {"a payment is deleted", [&] { payments.erase(payments.begin() + 2); }},
            {"two payments are added together",
             [&] {
                 // The first insertion moves the rest on by one, so the second goes in at place 2
                 // to stand right behind it. Both arrive in a single show, which a model that
                 // expects one change at a time would miss.
                 payments.insert(payments.begin() + 1, paymentOf(101, 3, 3, 0));
                 payments.insert(payments.begin() + 2, paymentOf(102, 4, 0, 11));
             }},
            {"projects are listed twice, one first without client",
             [&] {
                 // Project 11 already belongs to client 2 and is now listed under client 1 as
                 // well, while project 14 comes first without a client and then under client 3. No
                 // figure is fixed for such repeats; the kept page has to settle them as a fresh
                 // one does.
                 projects.push_back(projectOf(11, 1));
                 projects.push_back(projectOf(14, 0));
                 projects.push_back(projectOf(14, 3));
             }},
            {"payments on them are added",
             [&] {
                 // One payment reaches its client through repeated project 11 alone, the other
                 // names client 1 and sits on project 14. The next step takes the latter away
                 // again with pop_back.
                 payments.push_back(paymentOf(130, 70, 0, 11));
                 payments.push_back(paymentOf(131, 80, 1, 14));
             }},
            {"a payment on them is deleted", [&] { payments.pop_back(); }},
            {"a payment is deleted as another is added in its place",
             [&] { payments[5] = paymentOf(140, 90, 3, 0); }},
            {"a payment changes client", [&] { payments[0].clientUuid = uuidOf(2); }},
            {"a payment changes project", [&] { payments[1].projectUuid = uuidOf(12); }},
            {"a project changes client", [&] { projects[0].clientUuid = uuidOf(3); }},
            {"a client is deleted", [&] { clients.erase(clients.begin()); }},
            {"the client comes back",
             [&] { clients.insert(clients.begin(), clientOf(1, "C", "Studio C")); }},
            {"a client's company changes",
             [&] { clients[1].company = QStringLiteral("Studio D"); }},
            {"a client is renamed to the end of the order",
             [&] { clients[0].name = QStringLiteral("Zed"); }},
            {"a client's company leaves the query",
             [&] { clients[2].company = QStringLiteral("Atelier"); }},
            {"another amount changes", [&] { payments[4].amount += 11; }},
            {"the language changes", [&] {
                 // No record changes in this step, just the words and the number format, so a
                 // model that compares records alone would keep the old card texts.
                 localizationProvider().setLanguage(QStringLiteral("fa"));
                 Formats::setLanguage(QStringLiteral("fa"));
             }}};
        ClientsListModel kept;
        // Watches the signals of the kept model during the updates and reports a broken sequence
        // of them as a test failure.
        QAbstractItemModelTester tester(&kept,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Shown once before the first save, so that even the first step is an update of existing
        // rows and not a first filling.
        kept.show(clients, projects, payments, query);
        for (const auto& [what, save] : saves) {
            save();
            kept.show(clients, projects, payments, query);
            // This model has no earlier state to reuse, which makes its result the measure for the
            // kept one.
            ClientsListModel fresh;
            fresh.show(clients, projects, payments, query);
            // Without a row the loop below would compare nothing and the step would pass unseen.
            QVERIFY(fresh.count() > 0);
            QCOMPARE(kept.count(), fresh.count());
            for (int row = 0; row < fresh.count(); ++row) {
                // QVERIFY2 lets the message name the save that broke the card, which a plain
                // comparison would not tell.
                QVERIFY2(
                    kept.value(row, "detail") == fresh.value(row, "detail"),
                    qPrintable(QStringLiteral("%1: %2 against %3")
                                   .arg(QLatin1String(what), kept.value(row, "detail").toString(),
                                        fresh.value(row, "detail").toString())));
                // Two clients can have the same detail text, so the key is compared as well to
                // prove that each row belongs to the right client.
                QCOMPARE(kept.rows()[row].key, fresh.rows()[row].key);
                QCOMPARE(kept.rows()[row].values, fresh.rows()[row].values);
            }
        }
        localizationProvider().setLanguage(language);
        Formats::setLanguage(formatsLanguage);
    }

    // Adding the largest qint64 to itself would overflow, which is undefined for signed numbers,
    // so the sum has to stop at the maximum. The project list is empty because the payments name
    // their client directly.
    void cardTotalsSaturate() {
        const qint64 max = std::numeric_limits<qint64>::max();
        const auto figures =
            paymentsForClientCard({}, {paymentOf(20, max, 1, 0), paymentOf(21, max, 1, 0)});
        QCOMPARE(figures.value(uuidOf(1)).received, max);
    }

    void avatarIsTheFirstGrapheme_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar");
        // An empty name has no grapheme to take, and the avatar falls back to a question mark.
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("latin") << "Sara"
                               << "S";
        QTest::newRow("persian") << "سارا"
                                 << "س";
        // An e followed by a combining accent: two code units, yet one visible letter. Taking
        // name[0] would lose the accent.
        QTest::newRow("combining mark") << "e\u0301mile"
                                        << "e\u0301";
        // One picture made of four code points, the third of them a joiner, which take 2 + 2 + 1 +
        // 2 = 7 UTF-16 units. Cutting after any of the earlier ones would show a different
        // picture.
        QTest::newRow("emoji with skin tone and joiner")
            << "\U0001F469\U0001F3FD\u200D\U0001F4BB Dev"
            << "\U0001F469\U0001F3FD\u200D\U0001F4BB";
        // A flag is a pair of regional indicators; half of it would show as a lone letter sign.
        QTest::newRow("flag") << "\U0001F1EE\U0001F1F7 Iran"
                              << "\U0001F1EE\U0001F1F7";
    }
    void avatarIsTheFirstGrapheme() {
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QCOMPARE(avatarLetter(name), avatar);
    }

    void aSavedPaymentChangesOnlyItsCard() {
        clientsRepoProvider().save(clientOf(1, "Ana"));
        clientsRepoProvider().save(clientOf(2, "Bea"));
        clientsRepoProvider().save(clientOf(3, "Cem"));
        ClientsPresenter presenter;
        ClientsListModel *model = presenter.clients();
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies start after the presenter has loaded the three clients, so they count just
        // what the later saves and queries cause.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

        // Client 2 is Bea at row 1 in name order. One dataChanged and no reset means that the
        // other cards stay untouched, which a view needs to keep its place.
        paymentRecordsRepoProvider().save(paymentOf(20, 400, 2, 0));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QVERIFY(model->value(1, "detail").toString().endsWith(QStringLiteral("400")));

        // Ayla sorts between Ana and Bea, so the new row must go in at 1 and not at the end.
        clientsRepoProvider().save(clientOf(4, "Ayla"));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model->rowOf(uuidOf(4)), 1);
        QCOMPARE(resets.count(), 0);

        // A new query may reset the model, unlike a save. The count is read at once, so the query
        // has to take effect within setQuery.
        presenter.setQuery(QStringLiteral("zzz"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(presenter.state(), ClientsPresenter::NoMatch);
        presenter.clearQuery();
        QCOMPARE(presenter.state(), ClientsPresenter::List);
    }

    // The query is looked at before the number of clients: with no client at all, "x" still gives
    // NoMatch, while blanks count as no query and leave Empty.
    void noClientIsTheEmptyState() {
        ClientsPresenter presenter;
        QCOMPARE(presenter.state(), ClientsPresenter::Empty);
        presenter.setQuery(QStringLiteral("  "));
        QCOMPARE(presenter.state(), ClientsPresenter::Empty);
        presenter.setQuery(QStringLiteral("x"));
        QCOMPARE(presenter.state(), ClientsPresenter::NoMatch);
    }

    void theSheetIsASnapshotWithoutAccountForDrafts() {
        clientsRepoProvider().save(clientOf(1, "Sara", "", "0912 345 6789"));
        projectsRepoProvider().save(projectOf(10, 1, "Shop"));
        projectsRepoProvider().save(projectOf(11, 2, "Other"));
        // Neither a draft nor a voided invoice is enough to give the client an account.
        invoicesRepoProvider().save(testInvoice(30, 1000, InvoiceStatus::draft, 1));
        invoicesRepoProvider().save(testInvoice(31, 1000, InvoiceStatus::voided, 1));
        ClientSheetPresenter sheet;
        sheet.setClientUuid(uuidOf(1));
        QVERIFY(sheet.found());
        QVERIFY(!sheet.hasAccount());
        // Project 11 belongs to client 2 and stays out of the sheet.
        QCOMPARE(sheet.projects().size(), 1);
        QCOMPARE(sheet.projects().at(0).toMap().value("title").toString(), QStringLiteral("Shop"));
        // Opened once: later changes wait for the next opening.
        invoicesRepoProvider().save(testInvoice(32, 1000, InvoiceStatus::sent, 1));
        QVERIFY(!sheet.hasAccount());
        // The same uuid is set again on purpose: setting it is what opens the sheet. A setter that
        // returned early on an unchanged uuid would go on showing the old snapshot.
        sheet.setClientUuid(uuidOf(1));
        QVERIFY(sheet.hasAccount());
        QCOMPARE(sheet.balanceText(), QStringLiteral("Balance: 1,000 tomans"));
    }

    void theReminderNamesOpenInvoicesWithAnEmptySender() {
        const Client sara = clientOf(1, "Sara");
        ClientAccount account;
        Invoice one = testInvoice(30, 700, InvoiceStatus::sent, 1);
        one.number = QStringLiteral("INV-1");
        Invoice paid = testInvoice(31, 100, InvoiceStatus::paid, 1);
        paid.number = QStringLiteral("INV-9");
        Invoice two = testInvoice(32, 300, InvoiceStatus::partial, 1);
        two.number = QStringLiteral("INV-2");
        account.invoices = {one, paid, two};
        // The totals are filled in by hand and agree with the invoices: 700 + 100 + 300 = 1100.
        // With 100 paid, the reminder asks for 1000.
        account.invoicedTotal = 1100;
        account.paidTotal = 100;
        const auto text = reminderFor(sara, account, QString());
        QVERIFY(text);
        // The paid INV-9 is left out, and the open invoices keep the order they have in the
        // account.
        QCOMPARE(*text, paymentReminderText(1000, "Sara", {"INV-1", "INV-2"}, QString()));
        QVERIFY(text->contains(QStringLiteral("INV-1, INV-2")));
        QVERIFY(!text->contains(QStringLiteral("INV-9")));

        // Nothing owed gives no reminder at all, rather than an empty one. With 5000 paid the
        // difference is -3900, which must not be asked for either.
        account.paidTotal = 1100;
        QVERIFY(!reminderFor(sara, account, QString()));
        account.paidTotal = 5000;
        QVERIFY(!reminderFor(sara, account, QString()));
    }

    void anOverpaidClientIsSettledAndChatsCarryNoText() {
        clientsRepoProvider().save(clientOf(1, "Sara", "", "+98 912 345 6789"));
        invoicesRepoProvider().save(testInvoice(30, 1000, InvoiceStatus::paid, 1));
        // 1500 received on an invoice of 1000 leaves -500, which the sheet shows as a balance of 0
        // and as settled.
        paymentRecordsRepoProvider().save(paymentOf(20, 1500, 1, 0, 30));
        FakeUrlOpener opener;
        ClientSheetPresenter sheet;
        sheet.setClientUuid(uuidOf(1));
        QVERIFY(sheet.settled());
        QCOMPARE(sheet.balanceText(), QStringLiteral("Balance: 0 tomans"));
        QCOMPARE(sheet.reminder(), QString());
        // With an empty reminder the link must end after the number, without a text parameter. The
        // number loses its plus and its blanks.
        sheet.openWhatsapp();
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.at(0).toString(), QStringLiteral("https://wa.me/989123456789"));
    }

    void anOwingClientsChatsCarryTheReminder() {
        clientsRepoProvider().save(clientOf(1, "Sara", "", "09123456789"));
        Invoice inv = testInvoice(30, 1000, InvoiceStatus::sent, 1);
        inv.number = QStringLiteral("INV-1");
        invoicesRepoProvider().save(inv);
        FakeUrlOpener opener;
        FakeClipboard clipboard;
        ClientSheetPresenter sheet;
        sheet.setClientUuid(uuidOf(1));
        // The phone is saved in national form, yet both links below expect it with the country
        // code 98 in place of the leading 0.
        QVERIFY(!sheet.settled());
        const QString expected = sheet.reminder();
        QVERIFY(expected.contains(QStringLiteral("INV-1")));
        sheet.openWhatsapp();
        sheet.openTelegram();
        QCOMPARE(opener.opened.size(), 2);
        // The reminder travels percent-encoded inside the link, so it is decoded fully before the
        // comparison.
        QCOMPARE(QUrlQuery(opener.opened.at(0)).queryItemValue("text", QUrl::FullyDecoded),
                 expected);
        // The Telegram link has no place for the text here; the reminder goes to the clipboard
        // instead, for the user to paste.
        QCOMPARE(opener.opened.at(1).toString(), QStringLiteral("https://t.me/+989123456789"));
        QCOMPARE(clipboard.text(), expected);
    }

    // Three digits are too few for a chat and eleven are enough. Where the limit lies between them
    // is not fixed by these rows.
    void aShortPhoneHasNoChips_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("chips");
        QTest::newRow("three digits") << "123" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("national mobile") << "0912 345 6789" << true;
    }
    void aShortPhoneHasNoChips() {
        QFETCH(QString, phone);
        QFETCH(bool, chips);
        clientsRepoProvider().save(clientOf(1, "Sara", "", phone));
        ClientSheetPresenter sheet;
        sheet.setClientUuid(uuidOf(1));
        QCOMPARE(sheet.canMessage(), chips);
    }

    void contactLinksKeepTheWholeTextAsPath_data() {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        // Left as it is, the question mark would start a query and a mail program could read
        // attach as a field of the message. As %3F it stays part of the address.
        QTest::newRow("mail with a smuggled query") << true << "x@y.z?attach=/etc/passwd"
                                                    << "mailto:x@y.z%3Fattach=/etc/passwd";
        // A bare # would start a fragment and cut the address short, so it becomes %23.
        QTest::newRow("mail with a fragment") << true << "a@b.c#x"
                                              << "mailto:a@b.c%23x";
        QTest::newRow("plain mail") << true << "sara@noor.ir"
                                    << "mailto:sara@noor.ir";
        // Blanks turn into %20, while the plus is kept, as it belongs to the number.
        QTest::newRow("phone with blanks") << false << "+98 912 345"
                                           << "tel:+98%20912%20345";
        QTest::newRow("phone with a query") << false << "0912?x=1"
                                            << "tel:0912%3Fx=1";
    }
    void contactLinksKeepTheWholeTextAsPath() {
        QFETCH(bool, mail);
        QFETCH(QString, text);
        QFETCH(QString, link);
        // The text goes into the field under test and the other contact field stays empty, so a
        // verb that read the wrong one would not give the expected link.
        clientsRepoProvider().save(mail ? clientOf(1, "Sara", "", "", text)
                                        : clientOf(1, "Sara", "", text));
        FakeUrlOpener opener;
        ClientSheetPresenter sheet;
        sheet.setClientUuid(uuidOf(1));
        if (mail)
            sheet.mail();
        else
            sheet.call();
        QCOMPARE(opener.opened.size(), 1);
        const QUrl opened = opener.opened.at(0);
        // The encoded form is compared because that is what leaves the program; the path decoded
        // again must then give back the saved text unchanged.
        QCOMPARE(QString::fromLatin1(opened.toEncoded()), link);
        QVERIFY(!opened.hasQuery());
        QVERIFY(!opened.hasFragment());
        QCOMPARE(opened.path(QUrl::FullyDecoded), text);
    }

    void aLinkThatDoesNotOpenToasts_data() {
        QTest::addColumn<bool>("throws");
        QTest::newRow("refused") << false;
        QTest::newRow("failed") << true;
    }
    void aLinkThatDoesNotOpenToasts() {
        QFETCH(bool, throws);
        clientsRepoProvider().save(clientOf(1, "Sara", "", "", "sara@noor.ir"));
        FakeUrlOpener opener;
        opener.answer = false;
        // A refusal is a false from the opener, a failure is an exception. Both have to end in the
        // same report, so mail() must catch the exception.
        opener.throwOnOpen = throws;
        ClientSheetPresenter sheet;
        sheet.setClientUuid(uuidOf(1));
        ReportSpy reports(&sheet);
        sheet.mail();
        QCOMPARE(reports.failure(), QStringLiteral("clients.contact_failed"));
    }

    // Failure and success are separate columns since one tap can report both. The links column
    // counts what the opener was asked for, whether it agreed or not.
    void chatVerbsReportWhatTheySay_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("owes");
        QTest::addColumn<bool>("telegram");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("success");
        QTest::addColumn<int>("links");
        const QString failed = QStringLiteral("clients.contact_failed");
        const QString copied = QStringLiteral("clients.message_copied");
        QTest::newRow("WhatsApp opened") << "09123456789" << true << false << true << ""
                                         << "" << 1;
        QTest::newRow("WhatsApp refused")
            << "09123456789" << true << false << false << failed << "" << 1;
        // The opener would agree here, but a phone of two digits gives no link, so the failure is
        // reported with nothing asked.
        QTest::newRow("WhatsApp without a number")
            << "12" << true << false << true << failed << "" << 0;
        QTest::newRow("Telegram copies the reminder")
            << "09123456789" << true << true << true << "" << copied << 1;
        QTest::newRow("Telegram with nothing owed copies nothing")
            << "09123456789" << false << true << true << ""
            << "" << 1;
        // Copying comes before opening. When the link is refused, the text is already on the
        // clipboard, so both messages are true.
        QTest::newRow("Telegram refused after copying")
            << "09123456789" << true << true << false << failed << copied << 1;
        QTest::newRow("Telegram without a number copies nothing")
            << "12" << true << true << true << failed << "" << 0;
    }
    void chatVerbsReportWhatTheySay() {
        QFETCH(QString, phone);
        QFETCH(bool, owes);
        QFETCH(bool, telegram);
        QFETCH(bool, opens);
        QFETCH(QString, failure);
        QFETCH(QString, success);
        QFETCH(int, links);
        clientsRepoProvider().save(clientOf(1, "Sara", "", phone));
        // One sent invoice without a payment makes the client owe 1000; without it there is no
        // reminder to send or copy.
        if (owes) invoicesRepoProvider().save(testInvoice(30, 1000, InvoiceStatus::sent, 1));
        FakeUrlOpener opener;
        opener.answer = opens;
        FakeClipboard clipboard;
        ClientSheetPresenter sheet;
        sheet.setClientUuid(uuidOf(1));
        ReportSpy reports(&sheet);
        if (telegram)
            sheet.openTelegram();
        else
            sheet.openWhatsapp();
        QCOMPARE(reports.failure(), failure);
        QCOMPARE(reports.success(), success);
        QCOMPARE(int(opener.opened.size()), links);
        // The clipboard holds text exactly when a copy was reported, so WhatsApp must leave it
        // alone.
        QCOMPARE(clipboard.text().isEmpty(), success.isEmpty());
    }

    void aSheetGoneWhileTheSystemIsAskedReportsNothing() {
        // The system refuses only after the sheet has gone.
        clientsRepoProvider().save(clientOf(1, "Sara", "", "", "sara@noor.ir"));
        // Deletes the sheet from inside the call that the sheet itself made. When openUrl returns,
        // mail() is running on a destroyed object and may not touch its members or report through
        // it.
        struct ClosingOpener final : UrlOpener {
            ClientSheetPresenter *sheet = nullptr;
            bool openUrl(const QUrl&) override {
                delete sheet;
                return false;
            }
        } opener;
        // On the heap, because the opener deletes it.
        opener.sheet = new ClientSheetPresenter;
        opener.sheet->setClientUuid(uuidOf(1));
        ReportSpy reports(opener.sheet);
        UrlOpener::setCurrent(&opener);
        opener.sheet->mail();
        // The opener is a local object, so it must be taken out before the function ends, or the
        // pointer left behind would dangle.
        UrlOpener::setCurrent(nullptr);
        QCOMPARE(reports.failures(), 0);
    }

    void deletingAClientTakesItsProjectsAndUndoBringsThemBack() {
        clientsRepoProvider().save(clientOf(1, "Sara"));
        projectsRepoProvider().save(projectOf(10, 1));
        // Belongs to another client and must survive the deletion.
        projectsRepoProvider().save(projectOf(11, 2));
        invoicesRepoProvider().save(testInvoice(30, 1000, InvoiceStatus::sent, 1, 10));
        paymentRecordsRepoProvider().save(paymentOf(20, 100, 1, 10, 30));
        Cascades cascades;
        QVERIFY(cascades.clientConfirmMessage(uuidOf(1)).contains(QStringLiteral("1")));
        cascades.deleteClient(m_env->page, uuidOf(1));
        // The deletion finishes later in the event loop, which QTRY_VERIFY keeps running while it
        // waits. Project 10 is then checked without waiting, so it must be gone by the time the
        // client is.
        QTRY_VERIFY(!clientsRepoProvider().byUuid(uuidOf(1)));
        QVERIFY(!projectsRepoProvider().byUuid(uuidOf(10)));
        QVERIFY(projectsRepoProvider().byUuid(uuidOf(11)));
        // The invoice and the payment name the deleted client and project, yet they stay: money
        // records are not part of the cascade.
        QCOMPARE(invoicesRepoProvider().count(), 1);
        QCOMPARE(paymentRecordsRepoProvider().count(), 1);
        // Undo is offered through the toast, so its action has to be there before it can be
        // triggered by the toast's id.
        QTRY_VERIFY(snackHostProvider().hasAction());
        snackHostProvider().activateAction(snackHostProvider().toastId());
        QTRY_VERIFY(clientsRepoProvider().byUuid(uuidOf(1)));
        QVERIFY(projectsRepoProvider().byUuid(uuidOf(10)));
    }

    void theHandlerQueryReadsTheDesktopsAnswer_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("answer");  // -1: could not tell
        QTest::newRow("an app is named") << "echo org.gnome.Calls.desktop" << 1;
        QTest::newRow("nothing named") << "exit 0" << 0;
        QTest::newRow("only blanks") << "echo '   '" << 0;
        // The query has to give up before the ten seconds are over. If it waited to the end, it
        // would see an empty answer and say 0 instead of -1.
        QTest::newRow("hangs") << "sleep 10" << -1;
    }
    void theHandlerQueryReadsTheDesktopsAnswer() {
        QFETCH(QString, script);
        QFETCH(int, answer);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("xdg-mime"));
        const QString args = dir.filePath(QStringLiteral("args"));
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A small shell script takes the place of the real program. It writes each argument
        // followed by a bar, then runs the row's script; writing first means that the hanging row
        // leaves its arguments behind too.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n%2\n")
                    .arg(args, script)
                    .toUtf8());
        // The file must be closed before it is run: buffered bytes are written out then, and Linux
        // refuses to execute a file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto result = DesktopUrlOpener::hasSchemeHandler(QStringLiteral("tel"), program);
        // Folds the three possible outcomes into one number, with -1 for a result without a value.
        QCOMPARE(result.has_value() ? int(*result) : -1, answer);
        QFile written(args);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("query|default|x-scheme-handler/tel|"));
    }

    // A program that cannot be started must give no value. An answer of false would also be a
    // value and would fail here, as the ! asks whether there is one, not what it says.
    void aMissingHandlerQueryCannotTell() {
        QVERIFY(!DesktopUrlOpener::hasSchemeHandler(QStringLiteral("tel"),
                                                    QStringLiteral("/nonexistent/xdg-mime")));
    }

  private:
    // Lives from init to cleanup; its page is what deleteClient is called with.
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestClientsPage)

}  // namespace tst_clients_page
#include "tst_clients_page.moc"
