/*
 * Drives the invoice form, the income and expense sheets and the two list tiles in a shown window
 * with clicks and key presses, then compares the screen with what reached the repositories. Before
 * a test, init() opens a new store holding one client and one retainer project; the test then
 * picks its language, saves its own records and calls showWindow(). Forms are opened through the
 * QML functions of that window, and settled() holds the test back until they have stopped moving,
 * since a click is aimed at a position. cleanup() takes everything down from the popups to the
 * store.
 */
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "features/finance/invoice_form_controller.h"
#include "support/finance_records.h"
#include "support/qml_ui.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_finance_forms_views {

namespace {

// The home page makes one tile for each row of the payment and expense repositories, so saved
// records can be checked without opening a form. The open functions hand home to FinanceSheets as
// the item to start from. Mirroring follows Localization.rtl and is inherited by the children, so
// the same window serves both directions.
const char *kWindowQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

ApplicationWindow {
    id: window
    width: 720
    height: 1000
    visible: true
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true

    function pushPage(page, properties) { return navigator.push(page, properties === undefined ? {} : properties) }

    StackView {
        id: navigator
        anchors.fill: parent
        initialItem: Item {
            id: home
            objectName: "home"
            Column {
                x: 16; y: 16
                width: parent.width - 32
                spacing: 8
                Repeater {
                    model: Repositories.paymentRecords
                    delegate: IncomeListTile { width: parent.width }
                }
                Repeater {
                    model: Repositories.expenses
                    delegate: ExpenseListTile { width: parent.width }
                }
            }
        }
    }
    SnackLayer {}

    function openInvoice(invoice, project) { FinanceSheets.openInvoiceForm(home, {invoice: invoice, presetProjectUuid: project}) }
    function openExpense(existing) { FinanceSheets.showExpenseForm(home, {existing: existing}) }
    function openIncome(existing) { FinanceSheets.showIncomeForm(home, {existing: existing}) }
}
)";

}  // namespace

// Qt Test finds the tests as private slots through the meta-object. It runs init() and cleanup()
// around each one and around each row of a table, and takes the rows from the slot of the same
// name ending in _data.
class TestFinanceFormsViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareViews();
        // One engine serves all the windows of the class, so the path to the QML modules is added
        // once, before the first window loads.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void init() {
        // English is the starting point. A test in another language calls useLanguage() again
        // before showWindow().
        useLanguage(QStringLiteral("en"));
        m_store = std::make_unique<StoreFixture>();
        // Opened before the first save() below, so the records have a store to go to.
        m_store->open();
        clientsRepoProvider().save({.uuid = uuidOf(1), .name = QStringLiteral("Ali")});
        Project care;
        care.uuid = uuidOf(10);
        care.title = QStringLiteral("Care");
        care.clientUuid = uuidOf(1);
        care.budgetType = BudgetType::retainer;
        // This fee is what the quick chip of the invoice form offers: in the first test, the
        // chip's item and one of 1000 make 5000.
        care.monthlyFee = 4000;
        projectsRepoProvider().save(care);
    }
    // Popups and the toast are closed while their window is still there, and the 20 ms let the
    // event loop finish closing them. The window goes before the providers because its tiles are
    // bound to the repositories, and the store goes last.
    void cleanup() {
        popupRegistryProvider().closeAll();
        snackHostProvider().dismiss(snackHostProvider().toastId());
        QTest::qWait(20);
        m_window.reset();
        Providers::resetForTesting();
        m_store.reset();
    }

    void anInvoiceIsWrittenSavedAndPaidFromItsPage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fa") << "fa";
    }
    // Follows one invoice from a new form to its first payment: 4000 from the chip and 1000 typed
    // by hand are saved as a sent invoice of 5000, which is then opened again by its uuid and paid
    // 2000.
    void anInvoiceIsWrittenSavedAndPaidFromItsPage() {
        QFETCH(QString, language);
        useLanguage(language);
        showWindow();
        // A failed QVERIFY inside showWindow() leaves that helper and not the test, so the test
        // looks for the failure itself before it uses m_window.
        if (QTest::currentTestFailed()) return;
        // An empty uuid asks for a new invoice. The project given beside it also settles the
        // client, which the check on clientValue() shows.
        call("openInvoice", QString(), uuidOf(10));
        QTRY_VERIFY(settled(QStringLiteral("invoiceFormScreen")));
        QQuickItem *screen = findVisible(root(), QStringLiteral("invoiceFormScreen"));
        auto *form = screen->findChild<InvoiceFormController *>();
        QVERIFY(form);
        QCOMPARE(form->clientValue().toString(), uuidOf(1));

        clickItem(m_window.get(), findVisible(root(), QStringLiteral("quickChip_0")));
        QCOMPARE(form->itemCount(), 1);
        // The chip is disabled once its item is in the list, so another tap can't add the same
        // item twice.
        QTRY_VERIFY(!findVisible(root(), QStringLiteral("quickChip_0"))->isEnabled());

        // Called by name, so the page has to keep addItem() as a function without arguments. The
        // same goes for addPayment() further down.
        QVERIFY(QMetaObject::invokeMethod(screen, "addItem"));
        QTRY_VERIFY(settled(QStringLiteral("itemAddButton")));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        // typeText() is given the window and no field: the characters go to whatever holds the
        // focus. Hence the wait here and the forced focus before the price is typed.
        QTRY_VERIFY(findVisible(root(), QStringLiteral("itemTitleField"))->hasActiveFocus());
        typeText(m_window.get(), QStringLiteral("Hosting"));
        findVisible(root(), QStringLiteral("itemPriceField"))->forceActiveFocus();
        typeText(m_window.get(), QStringLiteral("1000"));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("itemAddButton")));
        QTRY_COMPARE(form->itemCount(), 2);
        QTRY_VERIFY(!findVisible(root(), QStringLiteral("itemAddButton")));
        QCOMPARE(form->total(), 5000);
        // Set on the controller, not through a control of the page. The status read back from the
        // repository below shows that saving takes it from there.
        form->setStatus(int(InvoiceStatus::sent));
        grab(QStringLiteral("invoice-new-%1.png").arg(language));

        clickItem(m_window.get(), findVisible(root(), QStringLiteral("appBarSaveButton")));
        QTRY_VERIFY(!findVisible(root(), QStringLiteral("invoiceFormScreen")));
        QCOMPARE(invoicesRepoProvider().items().size(), std::size_t(1));
        // Kept as a copy, because the payment below changes the stored invoice while this uuid is
        // still needed.
        const Invoice saved = invoicesRepoProvider().items().front();
        QCOMPARE(saved.total(), 5000);
        QCOMPARE(saved.status, InvoiceStatus::sent);

        call("openInvoice", saved.uuid, QString());
        QTRY_VERIFY(findVisible(root(), QStringLiteral("emptyAddPaymentButton")));
        // The first page closed on saving, and its controller was a child of it, so the old
        // pointer must not be used for the page opened now.
        form = findVisible(root(), QStringLiteral("invoiceFormScreen"))
                   ->findChild<InvoiceFormController *>();
        QVERIFY(QMetaObject::invokeMethod(findVisible(root(), QStringLiteral("invoiceFormScreen")),
                                          "addPayment"));
        QTRY_VERIFY(settled(QStringLiteral("incomeSaveButton")));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QTRY_VERIFY(findVisible(root(), QStringLiteral("incomeAmountField"))->hasActiveFocus());
        typeText(m_window.get(), QStringLiteral("2000"));
        grab(QStringLiteral("income-sheet-%1.png").arg(language));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("incomeSaveButton")));
        // 2000 of 5000 is more than nothing and less than the whole, which makes the invoice
        // partial. The open form has to show this without being reopened; the next line checks the
        // stored invoice.
        QTRY_COMPARE(form->status(), int(InvoiceStatus::partial));
        QCOMPARE(invoicesRepoProvider().byUuid(saved.uuid)->status, InvoiceStatus::partial);
        const PaymentRecord paid = paymentRecordsRepoProvider().items().front();
        QCOMPARE(paid.invoiceUuid, std::optional(saved.uuid));
        // The form was reopened with an empty project, so this one comes from the saved invoice.
        QCOMPARE(paid.projectUuid, std::optional(uuidOf(10)));
        QCOMPARE(paid.amount, 2000);
        QTRY_VERIFY(findVisible(root(), QStringLiteral("paymentLine_0")));
        QTest::qWait(300);
        grab(QStringLiteral("invoice-paid-%1.png").arg(language));
    }

    void theItemQuantityIsWrittenInTheInterfacesDigits_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // A table column takes exactly its declared type, hence the qint64(...) around the numbers
        // in the rows.
        QTest::addColumn<qint64>("qty");
        // The typed digit is added to the 1 already in the field, so 2 gives 12. Here the Latin 2
        // has to turn into a Persian one, as the field shows both digits in the script of the
        // interface.
        QTest::newRow("fa, Latin typed") << "fa"
                                         << "2" << u"\u06F1\u06F2"_qs << qint64(12);
        QTest::newRow("en") << "en"
                            << "2"
                            << "12" << qint64(12);
        QTest::newRow("tr") << "tr"
                            << "4"
                            << "14" << qint64(14);
        QTest::newRow("fr") << "fr"
                            << "0"
                            << "10" << qint64(10);
    }
    void theItemQuantityIsWrittenInTheInterfacesDigits() {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, qty);
        useLanguage(language);
        showWindow();
        if (QTest::currentTestFailed()) return;
        call("openInvoice", QString(), uuidOf(10));
        QTRY_VERIFY(settled(QStringLiteral("invoiceFormScreen")));
        QQuickItem *screen = findVisible(root(), QStringLiteral("invoiceFormScreen"));
        auto *form = screen->findChild<InvoiceFormController *>();
        QVERIFY(form);
        QVERIFY(QMetaObject::invokeMethod(screen, "addItem"));
        QTRY_VERIFY(settled(QStringLiteral("itemAddButton")));
        QTRY_VERIFY(findVisible(root(), QStringLiteral("itemTitleField"))->hasActiveFocus());
        typeText(m_window.get(), QStringLiteral("Hosting"));

        // The starting quantity is written as the price beside it is.
        QQuickItem *qtyField = findVisible(root(), QStringLiteral("itemQtyField"));
        QCOMPARE(qtyField->property("text").toString(), Formats::number(1));
        qtyField->forceActiveFocus();
        // Puts the cursor behind the starting 1, so that a typed 2 makes 12 and not 21.
        QTest::keyClick(m_window.get(), Qt::Key_End);
        typeText(m_window.get(), typed);
        QCOMPARE(qtyField->property("text").toString(), shown);

        findVisible(root(), QStringLiteral("itemPriceField"))->forceActiveFocus();
        typeText(m_window.get(), QStringLiteral("1000"));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("itemAddButton")));
        QTRY_COMPARE(form->itemCount(), 1);
        // The item holds a plain number whatever digits the field showed. With a price of 1000, a
        // quantity of 12 gives a total of 12000.
        QCOMPARE(form->itemList().front().qty, qty);
        QCOMPARE(form->total(), qty * 1000);
    }

    void aStoredInvoiceOpensWithItsDiscountAndOffersItsWholeSurplus() {
        Invoice stored = testInvoice(1, 2'000'000, InvoiceStatus::paid);
        stored.discount = 1'234'567;
        invoicesRepoProvider().save(stored);
        // Overpaid by fifteen digits: the amount crosses QML on its way to the sheet.
        const qint64 surplus = 999'999'999'999'999;
        // Built on total(), so the overpayment is exactly the surplus however the discount enters
        // the total.
        paymentRecordsRepoProvider().save(testPayment(100, 1, stored.total() + surplus));
        showWindow();
        if (QTest::currentTestFailed()) return;
        call("openInvoice", uuidOf(1), QString());
        QTRY_VERIFY(settled(QStringLiteral("invoiceFormScreen")));
        QCOMPARE(findVisible(root(), QStringLiteral("discountField"))->property("text").toString(),
                 QStringLiteral("1,234,567"));

        QQuickItem *transfer = findVisible(root(), QStringLiteral("surplusTransferButton"));
        QVERIFY(transfer);
        // Emits the button's signal directly, so its handler runs wherever the button lies on the
        // page.
        QVERIFY(QMetaObject::invokeMethod(transfer, "clicked"));
        QTRY_VERIFY(findVisible(root(), QStringLiteral("surplusAmount")));
        QCOMPARE(findVisible(root(), QStringLiteral("surplusAmount"))->property("text").toString(),
                 Formats::money(surplus) + u' ' + Localization::text("common.toman"));
    }

    // Tab goes on from the header's add button to the payment lines, each
    // with its ring, and Enter opens the focused one in its sheet.
    void aPaymentLineIsReachedAndOpenedFromTheKeyboard() {
        invoicesRepoProvider().save(testInvoice(1, 2000, InvoiceStatus::partial));
        paymentRecordsRepoProvider().save(testPayment(100, 1, 700));
        showWindow();
        if (QTest::currentTestFailed()) return;
        call("openInvoice", uuidOf(1), QString());
        QTRY_VERIFY(settled(QStringLiteral("invoiceFormScreen")));
        QTRY_VERIFY(findVisible(root(), QStringLiteral("paymentLine_0")));
        QQuickItem *line = nullptr;
        // Forty presses are a ceiling: the loop ends as soon as the line has the focus, and a
        // focus chain that skips the line ends in the message below instead of going round for
        // good.
        for (int i = 0; i < 40 && !line; ++i) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QQuickItem *focused = m_window->activeFocusItem();
            if (focused && focused->objectName() == QLatin1String("paymentLine_0")) line = focused;
        }
        QVERIFY2(line, "Tab never reaches the payment line");
        // visualFocus is set for focus that came by the keyboard, so this would not hold after a
        // mere click.
        QVERIFY(line->property("visualFocus").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(settled(QStringLiteral("incomeSaveButton")));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    }

    void tilesAndTheExpenseSheetInBothDirections_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fa") << "fa";
    }
    void tilesAndTheExpenseSheetInBothDirections() {
        QFETCH(QString, language);
        useLanguage(language);
        invoicesRepoProvider().save(testInvoice(1, 1000, InvoiceStatus::paid));
        invoicesRepoProvider().save(testInvoice(2, 500, InvoiceStatus::sent));
        PaymentRecord own = testPayment(100, 1, 1500);
        own.projectUuid = uuidOf(10);
        own.note = QStringLiteral("deposit");
        paymentRecordsRepoProvider().save(own);
        // Money moved on to another invoice is a payment with a negative amount. Invoice 1 asks
        // for 1000 and got 1500, and 200 of the rest goes to invoice 2, named here along with the
        // group of the transfer.
        PaymentRecord out = testPayment(101, 1, -200);
        out.transferGroupUuid = uuidOf(300);
        out.transferInvoiceUuid = uuidOf(2);
        paymentRecordsRepoProvider().save(out);
        Expense e;
        e.uuid = uuidOf(400);
        e.amount = 2500;
        e.date = QDateTime(QDate(2026, 1, 7), QTime(9, 0));
        e.category = ExpenseCategory::software;
        e.projectUuid = uuidOf(10);
        expensesRepoProvider().save(e);
        showWindow();
        if (QTest::currentTestFailed()) return;
        // One tile for the deposit and one for the transfer.
        QTRY_COMPARE(allVisible(root(), QStringLiteral("incomeListTile")).size(), 2);
        // Under right to left the sign is kept before its digits.
        const QString outTitle = Formats::bidiSafe(QStringLiteral("\u2212") + Formats::money(200) +
                                                   u' ' + Localization::text("common.toman"));
        grab(QStringLiteral("tiles-%1.png").arg(language));
        QVERIFY(showsText(root(), outTitle));

        // A tap on the expense edits it in its sheet.
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("expenseListTile")));
        QTRY_VERIFY(settled(QStringLiteral("expenseSaveButton")));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QVERIFY(showsText(root(), Localization::text("finance.expense_edit")));
        grab(QStringLiteral("expense-sheet-%1.png").arg(language));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("expenseSaveButton")));
        QTRY_VERIFY(!findVisible(root(), QStringLiteral("expenseSaveButton")));
        // Saving the sheet untouched updates the record in place: there is still one expense, and
        // its project is kept.
        QCOMPARE(expensesRepoProvider().items().size(), std::size_t(1));
        QCOMPARE(expensesRepoProvider().items().front().projectUuid, std::optional(uuidOf(10)));
    }

  private:
    // Takes down the old window before it builds the new one, which m_window then owns. Language
    // and records should be set before the call, as the page is built here.
    void showWindow() {
        m_window.reset();
        QString error;
        m_window.reset(
            showQmlWindow(&m_engine, kWindowQml,
                          QUrl(QStringLiteral("qrc:/tst_finance_forms_views/Window.qml")), &error));
        QVERIFY2(m_window, qPrintable(error));
    }
    // Untyped parameters of a QML function are QVariant on the C++ side, so both arguments are
    // passed as that type whatever they hold.
    void call(const char *method, const QVariant& a = {}, const QVariant& b = {}) {
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), method, Q_ARG(QVariant, a),
                                          Q_ARG(QVariant, b)));
    }
    QQuickItem *root() { return m_window->contentItem(); }
    // Shown and wholly inside the window: a sheet or page has finished moving in.
    bool settled(const QString& name) {
        QQuickItem *item = findVisible(root(), name);
        if (!item) return false;
        // Measured in the scene, so movement of a parent counts too: in a window 1000 high, a
        // button from 990 to 1030 is still on its way. Something larger than the window would not
        // settle at all.
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return box.top() >= 0 && box.bottom() <= m_window->height() && box.left() >= 0 &&
               box.right() <= m_window->width();
    }
    void grab(const QString& file) {
        const QString dir = qEnvironmentVariable("KORVALT_GRAB_DIR");
        // Leaves before the wait, so a run without the variable loses no time on pictures.
        if (dir.isEmpty()) return;
        QTest::qWait(400);
        m_window->grabWindow().save(QDir(dir).filePath(file));
    }

    // Members are destroyed from the last to the first: the window before the engine its QML runs
    // in, and the store after both.
    std::unique_ptr<StoreFixture> m_store;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

KORVALT_TEST_MAIN(TestFinanceFormsViews)

}  // namespace tst_finance_forms_views
#include "tst_finance_forms_views.moc"
