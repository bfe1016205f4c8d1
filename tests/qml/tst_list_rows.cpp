// Every list screen of the app on the seeded account, in fa and en: each row
// shows its own record (a title or an amount compared with the record it was
// built from) and the row's main action reaches that record (the form or
// sheet it opens names it).
#include "core/providers/home_navigation.h"
#include "core/providers/state_handles.h"
#include "core/utils/formats.h"
#include "core/widgets/popup_registry.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_list_rows {

namespace {

// Walks the running app through its list screens and compares what is on screen with the records
// in m_account. The data function pairs each ListScreen value with two languages; the single test
// body seeds the account, shows the window and hands over to the matching check. A check finds a
// row by the uuid it stands for, reads its text, activates it, reads what opened, and then closes
// that again before turning to the next record. The checks and helpers are void and use QTest
// macros, which return only from the function they stand in, so a failure inside one does not stop
// its caller by itself.
enum class ListScreen {
    Projects,
    Tasks,
    Invoices,
    Incomes,
    Expenses,
    Ledger,
    LedgerRules,
    Clients,
    Notes,
    Milestones,
    TimeEntries
};

// Whether every list delegate above item is one its list shows now: a list
// keeps the delegates it let go (for reuse) without hiding them.
bool isLive(QQuickItem *item) {
    // A delegate's parent is the view's content item and the view is one parent further up, hence
    // the two steps. The walk goes on past the first list found, so with nested lists the outer
    // delegate has to be live as well.
    for (QQuickItem *up = item; up && up->parentItem(); up = up->parentItem()) {
        QQuickItem *list = up->parentItem()->parentItem();
        if (!list || !list->inherits("QQuickItemView")) continue;
        const int count = list->property("count").toInt();
        bool shown = false;
        for (int i = 0; i < count && !shown; ++i) {
            QQuickItem *at = nullptr;
            // itemAtIndex gives null for an index that has no delegate right now. Since up is not
            // null here, such an index cannot match.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at),
                                      Q_ARG(int, i));
            shown = at == up;
        }
        // One list that does not know the delegate is enough to reject the item, whatever the
        // lists further up say.
        if (!shown) return false;
    }
    // Also the answer for an item that sits in no list at all.
    return true;
}

// Whether a shown item under root has a text that holds wanted.
bool showsWithin(QQuickItem *root, const QString& wanted) {
    // isVisible is false as soon as an ancestor is hidden, so a hidden branch is cut off here
    // without looking at its children. Opacity plays no part.
    if (!root || !root->isVisible()) return false;
    // Part of the text is enough, so a label that puts other words around an amount or a title
    // still matches.
    if (root->property("text").toString().contains(wanted)) return true;
    const auto children = root->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&wanted](QQuickItem *child) { return showsWithin(child, wanted); });
}

// The uuid the row stands for: the tile's own, or the list delegate's it sits in.
QString uuidOfRow(QQuickItem *tile) {
    // Starts at the tile and climbs, so the nearest holder of a uuid wins over one further out.
    for (QQuickItem *up = tile; up; up = up->parentItem()) {
        // A project card holds its row's values as one map.
        const QString held =
            up->property("values").toMap().value(QStringLiteral("uuid")).toString();
        // An item without a values property yields an empty map and then an empty string, so it
        // falls through to the plain properties below.
        if (!held.isEmpty()) return held;
        for (const char *name : {"uuid", "record"}) {
            const QVariant value = up->property(name);
            // Only a real string counts: a record property that holds an object or a map is passed
            // over instead of being turned into text.
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                return value.toString();
        }
    }
    // Nothing on the way up named a record; rowsOfType leaves such a row out.
    return {};
}

// The expected text of an amount without its sign: -1500 and 1500 give the same string, so the
// checks look for the size of the amount only.
QString money(qint64 amount) {
    return Formats::money(amount < 0 ? -amount : amount);
}

}  // namespace

// QTest runs private slots as tests, so the checks and helpers are plain private methods. Turned
// into slots, they would be run on their own, without the account and window that the test body
// prepares.
class TestListRows : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void cleanup() {
        // Runs after each data row, also after a failed one that left a sheet open, and closes the
        // popups while their window still exists.
        popupRegistryProvider().closeAll();
        tearDownView();
    }

    void eachRowShowsItsRecordAndOpensIt_data();
    void eachRowShowsItsRecordAndOpensIt();

  private:
    void checkProjects();
    void checkTasks();
    void checkInvoices();
    void checkIncomes();
    void checkExpenses();
    void checkLedger();
    void checkLedgerRules();
    void checkClients();
    void checkNotes();
    void checkMilestones();
    void checkTimeEntries();

    // The rows of this QML type shown on screen, by the uuid each stands for.
    [[nodiscard]] QHash<QString, QQuickItem *> rowsOfType(const char *type) const;
    // Its main action, as a tap or the keyboard gives it.
    void activate(QQuickItem *tile);
    // The shown item of the window with this name, waited for.
    QQuickItem *waitFor(const QString& name);
    [[nodiscard]] static QString textOf(QQuickItem *item);
    void closePopups();
    void goBack();
    void openMorePage(const QString& opener, const QString& screen);
    void openProjectTab(int tab);
    void showFinanceTab(int tab);
    void run(QObject *scope, const QString& js);

    [[nodiscard]] QQuickItem *navigator() const {
        // Looked up anew on each call because the window differs from one data row to the next.
        // Its callers use the result unchecked, so they need the app to be shown already.
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    [[nodiscard]] int depth() const { return navigator()->property("depth").toInt(); }
    // Whether a popup is still on its way in or out.
    [[nodiscard]] bool popupMoving() const {
        // A popup is a QObject but not an item, so it has to be searched among the window's
        // objects. Visible without being opened means that its enter or exit transition is still
        // running.
        const auto popups = m_window->findChildren<QObject *>();
        return std::any_of(popups.begin(), popups.end(), [](QObject *o) {
            return o->inherits("QQuickPopup") && o->property("visible").toBool() &&
                   !o->property("opened").toBool();
        });
    }
};

void TestListRows::eachRowShowsItsRecordAndOpensIt_data() {
    QTest::addColumn<QString>("language");
    // The enum travels as a plain int, which QTest can store without registering a type; the test
    // body casts it back. The value streamed into the row must therefore be an int too.
    QTest::addColumn<int>("screen");
    const QList<std::pair<const char *, ListScreen>> screens = {
        {"projects", ListScreen::Projects},
        {"tasks", ListScreen::Tasks},
        {"invoices", ListScreen::Invoices},
        {"incomes", ListScreen::Incomes},
        {"expenses", ListScreen::Expenses},
        {"ledger", ListScreen::Ledger},
        {"ledger rules", ListScreen::LedgerRules},
        {"clients", ListScreen::Clients},
        {"notes", ListScreen::Notes},
        {"milestones", ListScreen::Milestones},
        {"time entries", ListScreen::TimeEntries}};
    // Eleven screens in two languages make 22 rows, with names such as "ledger rules fa". A new
    // screen needs an enum value, an entry in the list above, a case in the switch and a check of
    // its own.
    for (const auto& [name, screen] : screens) {
        for (const char *language : {"fa", "en"})
            QTest::addRow("%s %s", name, language) << QString::fromLatin1(language) << int(screen);
    }
}

void TestListRows::eachRowShowsItsRecordAndOpensIt() {
    QFETCH(QString, language);
    QFETCH(int, screen);
    // Language and data are in place before the window is shown, so the screens are built with
    // both from the start.
    useLanguage(language);
    givenSeededAccount(language);
    // Tall enough that every list shows all of its rows at once.
    QVERIFY(showApp(QSize(1280, 1400)));
    switch (ListScreen(screen)) {
        case ListScreen::Projects:
            checkProjects();
            break;
        case ListScreen::Tasks:
            checkTasks();
            break;
        case ListScreen::Invoices:
            checkInvoices();
            break;
        case ListScreen::Incomes:
            checkIncomes();
            break;
        case ListScreen::Expenses:
            checkExpenses();
            break;
        case ListScreen::Ledger:
            checkLedger();
            break;
        case ListScreen::LedgerRules:
            checkLedgerRules();
            break;
        case ListScreen::Clients:
            checkClients();
            break;
        case ListScreen::Notes:
            checkNotes();
            break;
        case ListScreen::Milestones:
            checkMilestones();
            break;
        case ListScreen::TimeEntries:
            checkTimeEntries();
            break;
    }
    // A failed macro inside a check has only left that check. Without this line the body would go
    // on and could report warnings on top of the real failure.
    if (QTest::currentTestFailed()) return;
    // A row also fails when its screen matched the records but something was warned about on the
    // way.
    const QStringList warnings = takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestListRows::checkProjects() {
    homeTabProvider().setTab(HomeTab::Projects);
    QVERIFY(waitFor(QStringLiteral("projectsList")));
    QHash<QString, QQuickItem *> cards;
    // The assignment is repeated on each poll, so cards ends up holding the rows of the last try.
    // Rows are keyed by uuid, so equal sizes mean as many different records on screen as in the
    // account.
    QTRY_COMPARE((cards = rowsOfType("ProjectCard")).size(), m_account.projects.size());
    for (const Project& project : m_account.projects) {
        // value gives null for a uuid that has no card, and the next line then fails with the
        // project's title.
        QQuickItem *card = cards.value(project.uuid);
        QVERIFY2(card, qPrintable(project.title));
        QCOMPARE(textOf(findVisible(card, QStringLiteral("projectTitle"))), project.title);
        activate(card);
        QQuickItem *page = waitFor(QStringLiteral("projectDetailScreen"));
        QVERIFY(page);
        QCOMPARE(page->property("projectUuid").toString(), project.uuid);
        // The cards use the same object name for their title, so the search is limited to the
        // opened page.
        QCOMPARE(textOf(findVisible(page, QStringLiteral("projectTitle"))), project.title);
        // A project opens as a page on the navigator and not as a popup, so it is left with goBack
        // instead of closePopups.
        goBack();
        // The list may have made new delegates while the page was open, so the old pointers are
        // not used again.
        cards = rowsOfType("ProjectCard");
    }
}

void TestListRows::checkTasks() {
    homeTabProvider().setTab(HomeTab::Tasks);
    QVERIFY(waitFor(QStringLiteral("tasksViewSwitch")));
    // Emits the switch's own signal with 2, as a choice made by the user would, and the following
    // wait shows that this brings up the tasksAll list.
    QMetaObject::invokeMethod(item(QStringLiteral("tasksViewSwitch")), "selected", Q_ARG(int, 2));
    QVERIFY(waitFor(QStringLiteral("tasksAll")));
    for (const TaskItem& task : m_account.tasks) {
        QQuickItem *tile = waitFor(QStringLiteral("task-") + task.uuid);
        QVERIFY2(tile, qPrintable(task.title));
        QCOMPARE(textOf(findVisible(tile, QStringLiteral("taskTitle"))), task.title);
        activate(tile);
        QQuickItem *field = waitFor(QStringLiteral("taskTitleField"));
        QVERIFY(field);
        QCOMPARE(textOf(field), task.title);
        // The sheet has to be gone before the next pass, or waitFor could find the field of the
        // previous task.
        closePopups();
    }
}

void TestListRows::checkInvoices() {
    homeTabProvider().setTab(HomeTab::Finance);
    showFinanceTab(0);
    QHash<QString, QQuickItem *> cards;
    // The cards may still be on their way in after the tab change, so the count is polled and the
    // hash filled again each time.
    QTRY_COMPARE((cards = rowsOfType("FinanceInvoiceCard")).size(), m_account.invoices.size());
    for (const Invoice& invoice : m_account.invoices) {
        QQuickItem *card = cards.value(invoice.uuid);
        QVERIFY2(card, qPrintable(invoice.number));
        QVERIFY2(showsWithin(card, invoice.number), qPrintable(invoice.number));
        activate(card);
        QQuickItem *number = waitFor(QStringLiteral("invoiceNumberField"));
        QVERIFY(number);
        QCOMPARE(textOf(number), invoice.number);
        // The invoice form is a page as well, so one step back leads to the list.
        goBack();
        cards = rowsOfType("FinanceInvoiceCard");
    }

    // The filter card stays open while its choices change the rows under it.
    QQuickItem *filter = waitFor(QStringLiteral("financeFilterBar"));
    QVERIFY(filter);
    filter->setProperty("expanded", true);
    // The chip's object name ends in the number of the status, so it follows the enum if its
    // values move.
    QQuickItem *paid = waitFor(QStringLiteral("statusChip%1").arg(int(InvoiceStatus::paid)));
    QVERIFY(paid);
    activate(paid);
    // Needs the fourth seeded invoice to be the only paid one. With a single key left, the
    // unordered result of keys() can be compared directly with a list.
    QTRY_COMPARE(rowsOfType("FinanceInvoiceCard").keys(),
                 QList<QString>{m_account.invoices[3].uuid});
    QTest::qWait(100);
    // Looked up again after the pause, so the state read is that of the bar on screen now, even if
    // the change of rows has replaced it.
    filter = item(QStringLiteral("financeFilterBar"));
    QVERIFY(filter);
    QVERIFY2(filter->property("expanded").toBool(), "the filter card folded");
}

void TestListRows::checkIncomes() {
    homeTabProvider().setTab(HomeTab::Finance);
    showFinanceTab(1);
    QHash<QString, QQuickItem *> tiles;
    QTRY_COMPARE((tiles = rowsOfType("IncomeListTile")).size(), m_account.payments.size());
    for (const PaymentRecord& payment : m_account.payments) {
        QQuickItem *tile = tiles.value(payment.uuid);
        QVERIFY2(tile, qPrintable(payment.uuid));
        QVERIFY2(showsWithin(tile, money(payment.amount)), qPrintable(money(payment.amount)));
        activate(tile);
        // Both halves of a transfer carry a group uuid, and for them the tap leads to a question
        // instead of the form.
        if (payment.transferGroupUuid) {
            // A transfer leg is undone, never edited as a plain income.
            QVERIFY(waitFor(QStringLiteral("confirmAccept")));
            QVERIFY(!item(QStringLiteral("incomeFormSheet")));
        } else {
            QQuickItem *amount = waitFor(QStringLiteral("incomeAmountField"));
            QVERIFY(amount);
            // The field must hold exactly the formatted amount, while on the tile it only had to
            // appear somewhere in the text.
            QCOMPARE(textOf(amount), money(payment.amount));
        }
        // Also ends the question about a transfer: it is left with Escape and not accepted, so the
        // payments still to come keep their tiles.
        closePopups();
        tiles = rowsOfType("IncomeListTile");
    }
}

void TestListRows::checkExpenses() {
    homeTabProvider().setTab(HomeTab::Finance);
    showFinanceTab(2);
    QHash<QString, QQuickItem *> tiles;
    QTRY_COMPARE((tiles = rowsOfType("ExpenseListTile")).size(), m_account.expenses.size());
    for (const Expense& expense : m_account.expenses) {
        QQuickItem *tile = tiles.value(expense.uuid);
        QVERIFY2(tile, qPrintable(expense.note));
        QVERIFY2(showsWithin(tile, money(expense.amount)), qPrintable(money(expense.amount)));
        activate(tile);
        QQuickItem *note = waitFor(QStringLiteral("expenseNoteField"));
        QVERIFY(note);
        QCOMPARE(textOf(note), expense.note);
        QCOMPARE(textOf(item(QStringLiteral("expenseAmountField"))), money(expense.amount));
        closePopups();
        tiles = rowsOfType("ExpenseListTile");
    }
}

void TestListRows::checkLedger() {
    homeTabProvider().setTab(HomeTab::Finance);
    showFinanceTab(4);
    QVERIFY(waitFor(QStringLiteral("ledgerList")));
    for (const LedgerEntry& entry : m_account.ledgerEntries) {
        QQuickItem *row = nullptr;
        // Each entry is waited for on its own and no total is compared, unlike on the other
        // finance tabs.
        QTRY_VERIFY((row = rowsOfType("LedgerRowDelegate").value(entry.uuid)));
        QVERIFY2(showsWithin(row, entry.title), qPrintable(entry.title));
        QVERIFY2(showsWithin(row, money(entry.amount)), qPrintable(money(entry.amount)));
        // The delegate is only the frame that holds the uuid; the part that reacts to a tap is the
        // tile inside it.
        activate(findVisible(row, QStringLiteral("ledgerTile")));
        QQuickItem *title = waitFor(QStringLiteral("ledgerEntryTitle"));
        QVERIFY(title);
        QCOMPARE(textOf(title), entry.title);
        closePopups();
    }
}

void TestListRows::checkLedgerRules() {
    homeTabProvider().setTab(HomeTab::Finance);
    showFinanceTab(4);
    for (const LedgerRule& rule : m_account.ledgerRules) {
        // Opened again for each rule, since closePopups at the end of a pass closes the list of
        // rules together with the rule's own sheet.
        activate(waitFor(QStringLiteral("ledgerRulesButton")));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowsOfType("LedgerRuleRow").value(rule.uuid)));
        QVERIFY2(showsWithin(row, rule.title), qPrintable(rule.title));
        activate(findVisible(row, QStringLiteral("ledgerRuleTile")));
        QQuickItem *title = waitFor(QStringLiteral("ledgerRuleTitle"));
        QVERIFY(title);
        QCOMPARE(textOf(title), rule.title);
        closePopups();
    }
}

void TestListRows::checkClients() {
    openMorePage(QStringLiteral("openClients"), QStringLiteral("clientsScreen"));
    for (const Client& client : m_account.clients) {
        QQuickItem *card = waitFor(QStringLiteral("client-") + client.uuid);
        QVERIFY2(card, qPrintable(client.name));
        QCOMPARE(textOf(findVisible(card, QStringLiteral("clientName"))), client.name);
        activate(card);
        QQuickItem *sheet = waitFor(QStringLiteral("clientSheet"));
        QVERIFY(sheet);
        // The name may stand anywhere in the sheet, so no particular field is asked for.
        QVERIFY2(showsWithin(sheet, client.name), qPrintable(client.name));
        closePopups();
    }
}

void TestListRows::checkNotes() {
    openMorePage(QStringLiteral("openNotes"), QStringLiteral("notesScreen"));
    for (const NoteItem& note : m_account.notes) {
        QQuickItem *card = waitFor(QStringLiteral("note-") + note.uuid);
        QVERIFY2(card, qPrintable(note.title));
        QCOMPARE(textOf(findVisible(card, QStringLiteral("noteTitle"))), note.title);
        activate(card);
        QQuickItem *title = waitFor(QStringLiteral("noteTitleField"));
        QVERIFY(title);
        QCOMPARE(textOf(title), note.title);
        closePopups();
    }
}

void TestListRows::checkMilestones() {
    // The page belongs to the first seeded project, so all milestones of the account have to be
    // that project's.
    openProjectTab(1);
    for (const Milestone& milestone : m_account.milestones) {
        QQuickItem *row = waitFor(QStringLiteral("milestone-") + milestone.uuid);
        QVERIFY2(row, qPrintable(milestone.title));
        QVERIFY2(showsWithin(row, milestone.title), qPrintable(milestone.title));
        QVERIFY2(showsWithin(row, money(milestone.amount)), qPrintable(money(milestone.amount)));
        activate(row);
        QQuickItem *sheet = nullptr;
        // Found by its QML type. value(0) gives null while the list is empty, which keeps the poll
        // going until the sheet is there.
        QTRY_VERIFY(
            (sheet = allOfQmlType(m_window->contentItem(), QStringLiteral("ProjectMilestoneSheet"))
                         .value(0)));
        QVERIFY2(showsWithin(sheet, milestone.title), qPrintable(milestone.title));
        closePopups();
    }
}

void TestListRows::checkTimeEntries() {
    openProjectTab(4);
    // The fixed project's entry.
    for (const TimeEntry& entry : m_account.timeEntries) {
        // The open page shows one project, so entries of the others have no row to look for.
        if (entry.projectUuid != m_account.projects[0].uuid) continue;
        QQuickItem *row = waitFor(QStringLiteral("entry-") + entry.uuid);
        QVERIFY2(row, qPrintable(entry.note));
        QVERIFY2(showsWithin(row, entry.note), qPrintable(entry.note));
        activate(row);
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY(
            (sheet = allOfQmlType(m_window->contentItem(), QStringLiteral("TimerManualSheet"))
                         .value(0)));
        QVERIFY2(showsWithin(sheet, entry.note), qPrintable(entry.note));
        closePopups();
    }
}

QHash<QString, QQuickItem *> TestListRows::rowsOfType(const char *type) const {
    QHash<QString, QQuickItem *> byUuid;
    for (QQuickItem *row : allOfQmlType(m_window->contentItem(), QString::fromLatin1(type))) {
        // A delegate kept for reuse may still carry the uuid of its former row and would add to
        // the count or hide the live one.
        if (!isLive(row)) continue;
        const QString uuid = uuidOfRow(row);
        // Two rows with the same uuid leave one entry, the later one.
        if (!uuid.isEmpty()) byUuid.insert(uuid, row);
    }
    return byUuid;
}

// Tries three ways in turn: a clicked signal without arguments, an activate method, and last the
// Return key on the focused item. Signals are methods to the meta object, so one lookup serves
// both. The signature has to match exactly, so a clicked that passes an event is not taken.
void TestListRows::activate(QQuickItem *tile) {
    QVERIFY(tile);
    const QMetaObject *meta = tile->metaObject();
    if (meta->indexOfMethod("clicked()") >= 0) {
        QMetaObject::invokeMethod(tile, "clicked");
    } else if (meta->indexOfMethod("activate()") >= 0) {
        QMetaObject::invokeMethod(tile, "activate");
    } else {
        tile->forceActiveFocus(Qt::TabFocusReason);
        // The key goes to the window's focus item, so the focus must have arrived before Return is
        // sent.
        QTRY_VERIFY(tile->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
    }
}

// Waits up to three seconds and gives null on a timeout instead of failing, which leaves the
// message to the caller.
QQuickItem *TestListRows::waitFor(const QString& name) {
    if (!QTest::qWaitFor([&] { return item(name) != nullptr; }, 3000)) return nullptr;
    return item(name);
}

QString TestListRows::textOf(QQuickItem *item) {
    if (!item) return QStringLiteral("<none>");
    const QVariant text = item->property("text");
    if (text.isValid()) return text.toString();
    return QStringLiteral("<no text>");
}

void TestListRows::closePopups() {
    // A sheet takes Escape once it has come in full.
    QTRY_VERIFY(!popupMoving());
    while (popupRegistryProvider().openCount() > 0) {
        // One Escape for each popup, then a wait for the count to drop: with two open it goes 2,
        // 1, 0. Without the wait the next Escape could come while the last one is still being
        // handled.
        const int open = popupRegistryProvider().openCount();
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(popupRegistryProvider().openCount() < open);
    }
    // Until the last one has slid out.
    QTRY_VERIFY([this] {
        // The registry's count can reach zero before the exit transition ends, so visibility is
        // checked too. Popups that are not modal may stay.
        const auto popups = m_window->findChildren<QObject *>();
        return std::none_of(popups.begin(), popups.end(), [](QObject *o) {
            return o->inherits("QQuickPopup") && o->property("modal").toBool() &&
                   o->property("visible").toBool();
        });
    }());
}

void TestListRows::goBack() {
    // Taken before the key press, since the depth may change at once: from 2, the wait is for
    // exactly 1.
    const int before = depth();
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(depth(), before - 1);
    // The depth changes before the transition is over, and the list should be at rest when its
    // rows are collected again.
    QTRY_VERIFY(!navigator()->property("busy").toBool());
}

void TestListRows::openMorePage(const QString& opener, const QString& screen) {
    homeTabProvider().setTab(HomeTab::More);
    // A missing opener is reported inside activate, which accepts null.
    activate(waitFor(opener));
    QVERIFY(waitFor(screen));
    QTRY_VERIFY(!navigator()->property("busy").toBool());
}

void TestListRows::openProjectTab(int tab) {
    homeTabProvider().setTab(HomeTab::Projects);
    QQuickItem *screen = waitFor(QStringLiteral("projectsScreen"));
    QVERIFY(screen);
    // Calls the screen's own function instead of tapping a card, because opening by card is what
    // checkProjects covers.
    run(screen, QStringLiteral("openProject('%1')").arg(m_account.projects[0].uuid));
    QQuickItem *page = waitFor(QStringLiteral("projectDetailScreen"));
    QVERIFY(page);
    QTRY_VERIFY(!navigator()->property("busy").toBool());
    // Set only after the navigator has come to rest, so the tab does not change in the middle of
    // the page's transition.
    page->setProperty("currentTab", tab);
    QTest::qWait(50);
}

void TestListRows::showFinanceTab(int tab) {
    QQuickItem *tabs = waitFor(QStringLiteral("financeTabs"));
    QVERIFY(tabs);
    tabs->setProperty("currentIndex", tab);
    // The index is set on the tab bar but read from the screen, which proves that the screen has
    // followed.
    QTRY_COMPARE(item(QStringLiteral("financeScreen"))->property("subTab").toInt(), tab);
    // Once the page has slid into place.
    QTRY_VERIFY(!item(QStringLiteral("financePages"))->property("moving").toBool());
    QTest::qWait(200);
}

void TestListRows::run(QObject *scope, const QString& js) {
    // The script runs in the item's own context with the item as scope, so it can call the
    // functions that item declares by their bare names.
    QQmlExpression call(qmlContext(scope), scope, js);
    call.evaluate();
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
}

KORVALT_TEST_MAIN(TestListRows)

}  // namespace tst_list_rows
#include "tst_list_rows.moc"
