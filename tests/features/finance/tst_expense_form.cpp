/*
 * Checks the path of an expense from the form to the store and on to its list tile.
 * ExpenseFormController turns typed text into a stored record and holds a busy flag against double
 * saves; expenseTileTexts and ExpenseTileState turn a record and its project into the line a tile
 * shows. Deletion goes through Cascades, which leaves an undo action in the snack host. Each test
 * runs in its own FormEnv.
 */
#include "core/db/store_write_failure.h"
#include "core/l10n/localization.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/widgets/delete_with_undo.h"
#include "core/widgets/snack_host.h"
#include "features/finance/expense_form_controller.h"
#include "support/form_env.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <memory>

namespace tst_expense_form {

namespace {

// Saves the expense but not the project it points to: a test that wants that project to exist
// calls saveProject(5, ...) itself, otherwise the project uuid leads nowhere.
Expense storedExpense() {
    Expense e;
    e.uuid = uuidOf(30);
    e.amount = 2500;
    e.date = QDateTime(QDate(2026, 2, 3), QTime(14, 5));
    e.category = ExpenseCategory::software;
    e.projectUuid = uuidOf(5);
    e.note = QStringLiteral("licence");
    expensesRepoProvider().save(e);
    return e;
}

// A second call with the same n saves under the same uuid, which is how a test renames a project.
void saveProject(int n, const QString& title) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = title;
    projectsRepoProvider().save(p);
}

}  // namespace

class TestExpenseForm : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() { m_env = std::make_unique<FormEnv>(); }
    void cleanup() {
        // Runs even when a check has ended the test early, so an armed failure cannot reach the
        // next test's writes.
        failStoreWriteForTesting(0);
        m_env.reset();
    }

    void aNewExpenseStartsAsOtherWithoutProject() {
        ExpenseFormController form;
        form.open(QString());
        QVERIFY(form.isNew());
        QCOMPARE(form.category(), int(ExpenseCategory::other));
        QVERIFY(!form.projectValue().isValid());
    }

    void aTapWhileSavingSavesNothing() {
        ExpenseFormController form;
        form.open(QString());
        form.setAmountText(QStringLiteral("500"));
        // Set by hand to stand for a save in progress; the amount is valid, so the flag alone
        // causes the refusal.
        form.setBusy(true);
        QVERIFY(!form.save());
        QVERIFY(expensesRepoProvider().items().empty());
    }

    void aBlankNoteIsStoredEmptyAndTheTileShowsNoNote() {
        ExpenseFormController form;
        form.open(QString());
        // Persian digits, which have to be read as 750.
        form.setAmountText(QStringLiteral("۷۵۰"));
        form.setNoteText(QStringLiteral("   "));
        form.setCategory(int(ExpenseCategory::transport));
        QVERIFY(form.save());
        // Busy stays set after a successful save, so the second call is refused and no second
        // record appears.
        QVERIFY(form.busy());
        QVERIFY(!form.save());
        QCOMPARE(expensesRepoProvider().items().size(), std::size_t(1));
        const Expense saved = expensesRepoProvider().items().front();
        QCOMPARE(saved.amount, 750);
        QCOMPARE(saved.note, QString());
        const auto texts = expenseTileTexts(saved, {});
        QCOMPARE(texts.subtitle, QStringLiteral("Transport"));
        // The colour of transport is checked here, as the colour table below has no row for it.
        QCOMPARE(texts.color.name(), QStringLiteral("#f59e0b"));
    }

    void zeroOrEmptyAmountsAreRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
    }
    void zeroOrEmptyAmountsAreRefused() {
        QFETCH(QString, text);
        ExpenseFormController form;
        ReportSpy reports(&form);
        form.open(QString());
        form.setAmountText(text);
        QVERIFY(!form.save());
        QCOMPARE(reports.failure(), QStringLiteral("validation.amount_invalid"));
        // A refusal must not leave the flag set, or the corrected form could not be saved.
        QVERIFY(!form.busy());
        QVERIFY(expensesRepoProvider().items().empty());
    }

    void editingAnExpenseOfADeletedProjectStoresNoProject() {
        const Expense e = storedExpense();
        ExpenseFormController form;
        form.open(e.uuid);
        QVERIFY(!form.isNew());
        // The amount is filled in with its group separator, so save() has to accept "2,500" as
        // typed text.
        QCOMPARE(form.amountText(), QStringLiteral("2,500"));
        // Project 5 was not saved in this test, so the form finds no project, and saving then
        // drops the stored uuid.
        QVERIFY(!form.projectValue().isValid());
        QVERIFY(form.save());
        const Expense saved = *expensesRepoProvider().byUuid(e.uuid);
        QCOMPARE(saved.projectUuid, std::nullopt);
        QCOMPARE(saved.category, ExpenseCategory::software);
        QCOMPARE(expensesRepoProvider().items().size(), std::size_t(1));
    }

    void aFailedSaveKeepsTheSheetReady() {
        ExpenseFormController form;
        ReportSpy reports(&form);
        form.open(QString());
        form.setAmountText(QStringLiteral("900"));
        // Makes the next store write fail and just that one: the second save() below goes through.
        failStoreWriteForTesting(1);
        QVERIFY(!form.save());
        QCOMPARE(reports.failure(), QStringLiteral("common.error_failed"));
        QVERIFY(!form.busy());
        QVERIFY(form.save());
        QCOMPARE(expensesRepoProvider().items().size(), std::size_t(1));
    }

    void undoAfterDeletionRestoresEveryField() {
        saveProject(5, QStringLiteral("Site"));
        const Expense e = storedExpense();
        QCOMPARE(expenseTileTexts(e, projectsRepoProvider().items()).subtitle,
                 QStringLiteral("Software \u00B7 Site \u00B7 licence"));
        Cascades cascades;
        cascades.removeRecord(m_env->page, QStringLiteral("expenses"), e.uuid);
        QVERIFY(!expensesRepoProvider().byUuid(e.uuid));
        QVERIFY(snackHostProvider().hasAction());
        snackHostProvider().activateAction(snackHostProvider().toastId());
        QCOMPARE(*expensesRepoProvider().byUuid(e.uuid), e);
    }

    void categoriesHaveTheirColours_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("color");
        QTest::newRow("software") << int(ExpenseCategory::software) << "#3b82f6";
        QTest::newRow("hardware") << int(ExpenseCategory::hardware) << "#8b5cf6";
        QTest::newRow("office") << int(ExpenseCategory::office) << "#64748b";
        QTest::newRow("outsourcing") << int(ExpenseCategory::outsourcing) << "#0ea5e9";
        QTest::newRow("tax") << int(ExpenseCategory::tax) << "#c2410c";
        QTest::newRow("other") << int(ExpenseCategory::other) << "#94a3b8";
    }
    void categoriesHaveTheirColours() {
        QFETCH(int, category);
        QFETCH(QString, color);
        QCOMPARE(expenseCategoryColor(ExpenseCategory(category)).name(), color);
    }

    void aTileFollowsItsExpenseAndItsProject_data() {
        QTest::addColumn<QVariant>("record");
        // setRecord takes either a plain uuid or a map that holds one under "uuid".
        QTest::newRow("by uuid") << QVariant(uuidOf(30));
        QTest::newRow("as a map") << QVariant(QVariantMap{{QStringLiteral("uuid"), uuidOf(30)}});
    }
    void aTileFollowsItsExpenseAndItsProject() {
        QFETCH(QVariant, record);
        saveProject(5, QStringLiteral("Site"));
        storedExpense();
        ExpenseTileState tile;
        // Attached before setRecord, so the first filling counts as signal 1 and the rename to
        // Shop as signal 2.
        QSignalSpy texts(&tile, &RecordTileState::textsChanged);
        tile.setRecord(record);
        QCOMPARE(tile.uuid(), uuidOf(30));
        QCOMPARE(tile.subtitle(), QStringLiteral("Software \u00B7 Site \u00B7 licence"));
        QCOMPARE(texts.size(), 1);
        saveProject(5, QStringLiteral("Shop"));
        // Read right after the save with no event loop turn between, so the tile cannot put the
        // update off to a later turn.
        QCOMPARE(tile.subtitle(), QStringLiteral("Software \u00B7 Shop \u00B7 licence"));
        QCOMPARE(texts.size(), 2);
        // Another project's change leaves the texts as they are: no signal.
        saveProject(6, QStringLiteral("Other"));
        QCOMPARE(texts.size(), 2);
        // Once the expense is gone the tile keeps what it showed.
        expensesRepoProvider().remove(uuidOf(30));
        QCOMPARE(tile.subtitle(), QStringLiteral("Software \u00B7 Shop \u00B7 licence"));
        QCOMPARE(texts.size(), 2);
    }

    // Read right to left, the Persian tile line names the category, the
    // project, then the note: two Latin parts do not join into one run.
    void persianTileLineKeepsItsPartsInOrder() {
        localizationProvider().setLanguage(QStringLiteral("fa"));
        saveProject(5, QStringLiteral("Site"));
        const QString line =
            expenseTileTexts(storedExpense(), projectsRepoProvider().items()).subtitle;
        // Switched back before the first check, since a failing check returns at once and would
        // leave Persian on.
        localizationProvider().setLanguage(QStringLiteral("en"));
        // In the string the project comes before the note, so on a right to left line the note
        // must end up further left, with the smaller x. Joined into one Latin run, the two would
        // be laid out left to right and swap places.
        const qsizetype site = line.indexOf(QStringLiteral("Site"));
        const qsizetype note = line.indexOf(QStringLiteral("licence"));
        QVERIFY(site >= 0 && note > site);
        QVERIFY2(line.isRightToLeft(), qPrintable(line));
        QTextLayout layout(line);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine row = layout.createLine();
        // Wide enough to keep the text on one line, as x values from different lines could not be
        // compared.
        row.setLineWidth(2000);
        layout.endLayout();
        // Inside each run, where a cursor has one place: after "S" and after "l".
        QVERIFY2(row.cursorToX(note + 1) < row.cursorToX(site + 1), qPrintable(line));
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestExpenseForm)

}  // namespace tst_expense_form
#include "tst_expense_form.moc"
