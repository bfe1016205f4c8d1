/*
 * Runs the client form controller through whole saves and checks what each one leaves behind: the
 * returned uuid, the repository's content, the toast key and the emitted signals. A test fills the
 * form through its setters or setExisting(), attaches its spies and then calls save(). An empty
 * return value stands for a save that stored nothing. The form and the assertions meet only in the
 * repository behind clientsRepoProvider(), so every test function and every data row starts with a
 * FormEnv of its own.
 */
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "features/clients/client_form_controller.h"
#include "support/form_env.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace tst_client_form {

namespace {

// Fills each text field, so that a test which changes one of them can see whether the others
// survive the save. The returned copy is the local one, not a re-read record, and serves as the
// "before" state.
Client storedClient() {
    Client c;
    c.uuid = uuidOf(7);
    c.name = QStringLiteral("Sara");
    c.company = QStringLiteral("Noor Studio");
    c.phone = QStringLiteral("0912");
    c.email = QStringLiteral("sara@noor.ir");
    c.notes = QStringLiteral("prefers mornings");
    clientsRepoProvider().save(c);
    return c;
}

}  // namespace

class TestClientForm : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() { m_env = std::make_unique<FormEnv>(); }
    // Without this reset, the assignment in init() would construct the next environment while the
    // old one is still alive, because make_unique runs before the old pointer is released.
    void cleanup() { m_env.reset(); }

    void addressesAreCheckedAsOneWholeText_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("no dot after the at sign") << "a@b" << false;
        QTest::newRow("blank inside") << "a b@c.d" << false;
        QTest::newRow("second at sign") << "a@b@c.d" << false;
        // The escape takes exactly four hex digits, so the "b" after it stays a letter of the
        // address. Written this way, the blank can be told from an ordinary space.
        QTest::newRow("no-break space inside") << "a\u00A0b@c.d" << false;
        // In a regular expression a closing `$` also matches just before a last newline, so a
        // check anchored that way would accept this row.
        QTest::newRow("final newline") << "a@b.c\n" << false;
        QTest::newRow("plain") << "a@b.c" << true;
        QTest::newRow("several dots") << "a@b.c.d" << true;
    }
    void addressesAreCheckedAsOneWholeText() {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(ClientFormController::isValidEmail(email), valid);
    }

    void theFormStoresWhatItAccepts_data() {
        // An empty toast marks a row whose save must succeed. For the refused rows the test
        // returns before it reads the two stored columns, so their values there have no effect.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("storedEmail");
        QTest::addColumn<QString>("storedPhone");
        QTest::newRow("refused address") << "Ali"
                                         << "a@b@c.d"
                                         << ""
                                         << "validation.email_invalid"
                                         << ""
                                         << "";
        // Trimming takes off the outer spaces only. The no-break space between "a" and "b"
        // remains, so the address is still refused.
        QTest::newRow("no-break space in the address") << "Ali"
                                                       << " a\u00A0b@c.d "
                                                       << ""
                                                       << "validation.email_invalid"
                                                       << ""
                                                       << "";
        // Both fields are wrong here, and the expected key fixes the order of the checks: the name
        // is reported before the address.
        QTest::newRow("blank name before a bad address") << "   "
                                                         << "bad"
                                                         << ""
                                                         << "validation.name_required"
                                                         << ""
                                                         << "";
        QTest::newRow("trimmed address") << " Ali "
                                         << "  a@b.c  "
                                         << ""
                                         << ""
                                         << "a@b.c"
                                         << "";
        QTest::newRow("no address") << "Ali"
                                    << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "";
        // The Persian digits and the inner spaces must reach the store unchanged; only the blanks
        // at both ends go.
        QTest::newRow("phone as typed, trimmed") << "Ali"
                                                 << ""
                                                 << "  +۹۸ ۹۱۲ ۱۲۳  "
                                                 << ""
                                                 << ""
                                                 << "+۹۸ ۹۱۲ ۱۲۳";
    }
    void theFormStoresWhatItAccepts() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, toast);
        QFETCH(QString, storedEmail);
        QFETCH(QString, storedPhone);
        ClientFormController form;
        ReportSpy reports(&form);
        form.setName(name);
        form.setEmail(email);
        form.setPhone(phone);
        // A QSignalSpy counts from its construction on, so it has to exist before save() is
        // called.
        QSignalSpy saved(&form, &ClientFormController::saved);

        const QString uuid = form.save();

        if (!toast.isEmpty()) {
            QVERIFY(uuid.isEmpty());
            QCOMPARE(reports.failure(), toast);
            QCOMPARE(clientsRepoProvider().count(), 0);
            QCOMPARE(saved.count(), 0);
            // A refused save must not leave the form busy, or the user could not correct the field
            // and save again.
            QVERIFY(!form.busy());
            // The sheet keeps what was typed.
            QCOMPARE(form.email(), email);
            return;
        }
        QCOMPARE(saved.count(), 1);
        const auto client = clientsRepoProvider().byUuid(uuid);
        // QVERIFY returns from the test when it fails, so the dereferences below run only when a
        // client was found.
        QVERIFY(client);
        QCOMPARE(client->name, name.trimmed());
        QCOMPARE(client->email, storedEmail);
        QCOMPARE(client->phone, storedPhone);
        QCOMPARE(client->company, QString());
        QCOMPARE(client->notes, QString());
        // The form made this uuid itself, as no existing client was set, so its format is checked
        // as well.
        QVERIFY(LocalStore::isSyncableUuid(uuid));
    }

    void clearingTheCompanyOfAClientKeepsItsUuid() {
        const Client before = storedClient();
        ClientFormController form;
        // Loads the stored client into the form; the fields the test does not touch afterwards
        // must be written back as they were.
        form.setExisting(before.uuid);
        QCOMPARE(form.name(), before.name);
        QCOMPARE(form.notes(), before.notes);
        // Only blanks are entered, and the stored company is expected to be empty, not two spaces.
        form.setCompany(QStringLiteral("  "));

        QCOMPARE(form.save(), before.uuid);

        // Still one client: the save updated the record under its old uuid instead of adding
        // another.
        QCOMPARE(clientsRepoProvider().count(), 1);
        const auto after = clientsRepoProvider().byUuid(before.uuid);
        QCOMPARE(after->company, QString());
        QCOMPARE(after->phone, before.phone);
        QCOMPARE(after->email, before.email);
    }

    void twoQuickTapsWriteOnce() {
        ClientFormController form;
        form.setName(QStringLiteral("Ali"));
        QSignalSpy saved(&form, &ClientFormController::saved);
        form.save();
        // The form stays busy after a save that worked, unlike after a refused or failed one. That
        // is what holds off the second tap.
        QVERIFY(form.busy());
        // The second save comes from the event loop 50 ms later, and the 80 ms wait leaves time
        // for it to run before the counts are read.
        QTimer::singleShot(50, &form, [&form] { form.save(); });
        QTest::qWait(80);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(clientsRepoProvider().count(), 1);
    }

    void aClientDeletedWhileTheSheetIsOpenIsNotBroughtBack() {
        const Client before = storedClient();
        ClientFormController form;
        ReportSpy reports(&form);
        form.setExisting(before.uuid);
        QSignalSpy closed(&form, &ClientFormController::closeRequested);
        // Deletes the client behind the form's back, after the form has loaded it and before it
        // saves.
        clientsRepoProvider().remove(before.uuid);

        QVERIFY(form.save().isEmpty());

        // Removal leaves the record in the store with its deleted flag set, while count() leaves
        // it out. Both are checked, since a save that wrote the old uuid again could clear the
        // flag.
        QVERIFY(LocalStore::record(QStringLiteral("clients"), before.uuid)->deleted);
        QCOMPARE(clientsRepoProvider().count(), 0);
        QCOMPARE(reports.failure(), QStringLiteral("common.deleted_meanwhile"));
        QCOMPARE(closed.count(), 1);
    }

    void aFailedWriteToastsAndLetsTheUserTryAgain() {
        ClientFormController form;
        ReportSpy reports(&form);
        form.setName(QStringLiteral("Ali"));
        // Closing the store makes the write itself fail, although the name is valid.
        m_env->store.close();

        QVERIFY(form.save().isEmpty());

        QCOMPARE(reports.failure(), QStringLiteral("common.error_failed"));
        QVERIFY(!form.busy());
        QCOMPARE(form.name(), QStringLiteral("Ali"));
        m_env->store.open();
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestClientForm)

}  // namespace tst_client_form
#include "tst_client_form.moc"
