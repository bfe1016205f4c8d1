// The list base every screen builds on: a keyed update signals only what
// changed, checked by QAbstractItemModelTester and by counting the signals.
#include "core/models/row_list_model.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace tst_row_list_model {

namespace {

// The values start above Qt::UserRole, so Qt::DisplayRole is not among them. Their order matches
// the values in row(): TitleRole reads values[0], DueRole values[1] and SectionRole values[2].
enum Role { TitleRole = Qt::UserRole + 1, DueRole, SectionRole };

// The order of these pairs ties a role to its place in Row::values. Change it together with row(),
// or titles and due texts are read under the wrong role.
std::unique_ptr<RowListModel> newModel() {
    return std::make_unique<RowListModel>(std::initializer_list<std::pair<int, QByteArray>>{
        {TitleRole, "title"}, {DueRole, "dueText"}, {SectionRole, "section"}});
}

// The default title follows from the key, "title a" for "a". Two calls with the same key thus give
// equal values, so the tests can expect no dataChanged for rows that merely stay or move.
RowListModel::Row row(const QString& key, const QString& title = {}) {
    return {key,
            {title.isEmpty() ? QStringLiteral("title ") + key : title, QStringLiteral("due"),
             QStringLiteral("today")}};
}

// "abc" -> rows a, b, c.
QList<RowListModel::Row> rowsOf(const QString& keys) {
    QList<RowListModel::Row> rows;
    for (QChar key : keys) rows.append(row(QString(key)));
    return rows;
}

// Joins the keys without a separator, so comparing with a string such as "abxc" works only while
// keys are one character long.
QString keysOf(const RowListModel& model) {
    QString keys;
    for (const auto& r : model.rows()) keys += r.key;
    return keys;
}

// Every signal a list can send, counted.
struct Spies {
    // The spies count from their construction on, so tests create them after the first update.
    // Created earlier, they would also count the signals that fill the list.
    explicit Spies(RowListModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , changed(model, &QAbstractItemModel::dataChanged)
        , resets(model, &QAbstractItemModel::modelReset)
        , counts(model, &RowListModel::countChanged) {}
    QSignalSpy inserted, removed, moved, changed, resets, counts;
};

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot
// named without that ending then runs once per table row, here on a new model.
class TestRowListModel : public QObject {
    Q_OBJECT

  private slots:
    void rolesAreNamedAndRead() {
        auto model = newModel();
        // The tester follows the model's signals from here on and fails the test when one does not
        // fit the rows, so it is attached while the list is still empty.
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->update(QList{row(QStringLiteral("a"), QStringLiteral("Write"))});
        QCOMPARE(model->roleNames().value(DueRole), QByteArray("dueText"));
        QCOMPARE(model->data(model->index(0), TitleRole).toString(), QStringLiteral("Write"));
        QCOMPARE(model->value(0, QStringLiteral("section")).toString(), QStringLiteral("today"));
        // An unknown name, a row past the end and a role that newModel() does not list give an
        // invalid QVariant.
        QVERIFY(!model->value(0, QStringLiteral("nope")).isValid());
        QVERIFY(!model->value(1, QStringLiteral("title")).isValid());
        QVERIFY(!model->data(model->index(0), Qt::DisplayRole).isValid());
        QCOMPARE(model->rowOf(QStringLiteral("a")), 0);
        QCOMPARE(model->rowOf(QStringLiteral("b")), -1);
    }

    void rowsComeFromRecordsThroughTheScreensFunction() {
        struct Record {
            int id;
            QString name;
        };
        auto model = newModel();
        const QList<Record> records{{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}};
        // The function turns a record into a row, so the model needs to know nothing about Record.
        // Values go by position, hence the two empty entries for due text and section.
        model->update(records, [](const Record& r) {
            return RowListModel::Row{QString::number(r.id), {r.name.toUpper(), {}, {}}};
        });
        QCOMPARE(model->count(), 2);
        QCOMPARE(model->value(1, QStringLiteral("title")).toString(), QStringLiteral("TWO"));
    }

    void aTenThousandRowUpdateThatChangesOneRowSignalsThatRowOnly() {
        auto model = newModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<RowListModel::Row> rows;
        for (int i = 0; i < 10'000; ++i) rows.append(row(QString::number(i)));
        model->update(rows);
        QCOMPARE(model->count(), 10'000);

        Spies spies(model.get());
        // Position 1 is the due text, so the next update must name DueRole alone. As one row
        // differs, the first and last index of the signal are both 6,543.
        rows[6'543].values[1] = QStringLiteral("overdue");
        model->update(rows);
        QCOMPARE(spies.changed.count(), 1);
        QCOMPARE(spies.changed.first().at(0).toModelIndex().row(), 6'543);
        QCOMPARE(spies.changed.first().at(1).toModelIndex().row(), 6'543);
        QCOMPARE(spies.changed.first().at(2).value<QList<int>>(), QList<int>{DueRole});
        QCOMPARE(spies.inserted.count() + spies.removed.count() + spies.moved.count(), 0);
        QCOMPARE(spies.resets.count(), 0);
        QCOMPARE(spies.counts.count(), 0);
        QCOMPARE(model->value(6'543, QStringLiteral("dueText")).toString(),
                 QStringLiteral("overdue"));

        model->update(rows);
        QCOMPARE(spies.changed.count(), 1);  // the same rows again: nothing
    }

    // The numbers count signals, not rows: neighbours inserted or removed together are one range.
    // The fewest moves are the kept rows less the longest series of them that is already in the
    // right order.
    void keyedUpdateSignalsTheFewestChanges_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::newRow("append") << "abc"
                                << "abcd" << 1 << 0 << 0;
        QTest::newRow("prepend") << "abc"
                                 << "zabc" << 1 << 0 << 0;
        QTest::newRow("insert inside") << "abc"
                                       << "abxc" << 1 << 0 << 0;
        QTest::newRow("remove inside") << "abcd"
                                       << "ad" << 0 << 1 << 0;  // one range
        QTest::newRow("remove apart") << "abcde"
                                      << "bd" << 0 << 3 << 0;
        QTest::newRow("last to first") << "abcde"
                                       << "eabcd" << 0 << 0 << 1;
        QTest::newRow("first to last") << "abcde"
                                       << "bcdea" << 0 << 0 << 1;
        QTest::newRow("swap neighbours") << "abcd"
                                         << "abdc" << 0 << 0 << 1;
        // b, c and d keep their order, so only a and e move: 5 - 3 = 2.
        QTest::newRow("swap ends") << "abcde"
                                   << "ebcda" << 0 << 0 << 2;
        QTest::newRow("reverse") << "abcde"
                                 << "edcba" << 0 << 0 << 4;
        QTest::newRow("all new") << "abc"
                                 << "xyz" << 1 << 1 << 0;
        QTest::newRow("from empty") << ""
                                    << "ab" << 1 << 0 << 0;
        QTest::newRow("to empty") << "ab"
                                  << "" << 0 << 1 << 0;
        // e goes and x comes. The kept rows f, b, d, c, a had the places 5, 1, 3, 2, 0; the
        // longest rising series, such as 1, 3, has two, so 5 - 2 = 3 moves.
        QTest::newRow("mixed") << "abcdef"
                               << "fbxdca" << 1 << 1 << 3;
    }
    void keyedUpdateSignalsTheFewestChanges() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        auto model = newModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->update(rowsOf(before));
        Spies spies(model.get());
        model->update(rowsOf(after));
        QCOMPARE(keysOf(*model), after);
        QCOMPARE(spies.inserted.count(), inserts);
        QCOMPARE(spies.removed.count(), removes);
        QCOMPARE(spies.moved.count(), moves);
        QCOMPARE(spies.resets.count(), 0);
        QCOMPARE(spies.changed.count(), 0);  // moved rows keep their values
        // The count signal depends on the sizes before and after, not on the steps between: "abc"
        // to "xyz" removes and inserts rows, yet expects none.
        QCOMPARE(spies.counts.count(), before.size() == after.size() ? 0 : 1);
    }

    void anyReorderingEndsInTheNewOrder() {
        // Random lists and their random successors; the tester checks every
        // signal against the rows it reports.
        auto model = newModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The fixed seed gives the same 300 lists on every run, so a failure can be repeated.
        QRandomGenerator random(17);
        const QString pool = QStringLiteral("abcdefghijklmnop");
        for (int round = 0; round < 300; ++round) {
            QString keys;
            for (QChar key : pool) {
                // bounded(3) yields 0, 1 or 2, so a letter stays in about two rounds of three. The
                // pool holds no letter twice, so no key repeats within a list.
                if (random.bounded(3) != 0) keys += key;
            }
            // Shuffles from the end: keys[i] swaps with a place from 0 to i, hence the + 1. The
            // index is signed because an empty list starts it at -1, which skips the loop.
            for (qsizetype i = keys.size() - 1; i > 0; --i)
                std::swap(keys[i], keys[random.bounded(int(i) + 1)]);
            auto rows = rowsOf(keys);
            for (auto& r : rows) {
                // About a quarter of the rows get another title and the rest go back to the one
                // from row(), so a row can move and change in the same update.
                if (random.bounded(4) == 0) r.values[0] = QStringLiteral("changed");
            }
            model->update(rows);
            QCOMPARE(keysOf(*model), keys);
            for (int i = 0; i < model->count(); ++i)
                QCOMPARE(model->rows()[i].values, rows[i].values);
        }
    }

    void aChangedRowNamesOnlyTheRolesThatDiffer() {
        auto model = newModel();
        model->update(rowsOf(QStringLiteral("ab")));
        Spies spies(model.get());
        auto rows = rowsOf(QStringLiteral("ba"));
        // Row 0 is now b, which both moves and changes. dataChanged must report its new place 0,
        // not its old place 1, and leave out the due text, which stays equal.
        rows[0].values[0] = QStringLiteral("renamed");
        rows[0].values[2] = QStringLiteral("later");
        model->update(rows);
        QCOMPARE(spies.moved.count(), 1);
        QCOMPARE(spies.changed.count(), 1);
        QCOMPARE(spies.changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(spies.changed.first().at(2).value<QList<int>>(),
                 (QList<int>{TitleRole, SectionRole}));
    }

    // The target is the index where the row ends up: 1 to 4 turns abcde into acdeb. For that move
    // beginMoveRows() takes 5 as its destination, one past the target, so the two must not be
    // mixed up.
    void aRowMovedAloneIsOneMove_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("moves");
        QTest::newRow("up to the top") << 3 << 0 << "dabce" << 1;
        QTest::newRow("down to the end") << 1 << 4 << "acdeb" << 1;
        QTest::newRow("one down") << 2 << 3 << "abdce" << 1;
        QTest::newRow("one up") << 3 << 2 << "abdce" << 1;
        QTest::newRow("in place") << 2 << 2 << "abcde" << 0;
        QTest::newRow("outside the list") << 5 << 0 << "abcde" << 0;
        QTest::newRow("before the list") << 1 << -1 << "abcde" << 0;
    }
    void aRowMovedAloneIsOneMove() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, keys);
        QFETCH(int, moves);
        auto model = newModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->update(rowsOf(QStringLiteral("abcde")));
        Spies spies(model.get());
        model->moveRow(from, to);
        QCOMPARE(keysOf(*model), keys);
        QCOMPARE(spies.moved.count(), moves);
        QCOMPARE(spies.inserted.count() + spies.removed.count() + spies.changed.count() +
                     spies.resets.count() + spies.counts.count(),
                 0);
        // The values must travel with the key: after 3 to 0 the first row is d and reads "title
        // d".
        QCOMPARE(model->value(0, QStringLiteral("title")).toString(),
                 QStringLiteral("title ") + keys.at(0));
    }

    void aRepeatedKeyRebuildsTheList() {
        auto model = newModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->update(rowsOf(QStringLiteral("ab")));
        Spies spies(model.get());
        // With a in the list twice, a key no longer picks out one row, so the update is expected
        // to end in one reset instead of single steps.
        model->update(rowsOf(QStringLiteral("aba")));
        QCOMPARE(spies.resets.count(), 1);
        QCOMPARE(model->count(), 3);
    }

    void manyScatteredGapsResetInsteadOfShiftingTheRows_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("resets");
        // Every other row goes: rows / 2 removed ranges.
        QTest::newRow("a few gaps are removed one by one") << 40 << 0;
        // 10,000 rows leave 5,000 gaps, against 20 for 40 rows. The change to a reset lies
        // somewhere between; the test pins only these two sizes.
        QTest::newRow("thousands of gaps are one reset") << 10'000 << 1;
    }
    void manyScatteredGapsResetInsteadOfShiftingTheRows() {
        QFETCH(int, rows);
        QFETCH(int, resets);
        auto model = newModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<RowListModel::Row> all, even;
        for (int i = 0; i < rows; ++i) {
            all.append(row(QString::number(i)));
            // Keeping the even indexes means that no two removed rows are neighbours, so the
            // ranges cannot merge and rows / 2 removals are expected.
            if (i % 2 == 0) even.append(row(QString::number(i)));
        }
        model->update(all);
        Spies spies(model.get());
        model->update(even);
        QCOMPARE(spies.resets.count(), resets);
        QCOMPARE(spies.removed.count(), resets ? 0 : rows / 2);
        QCOMPARE(model->count(), rows / 2);
        QCOMPARE(model->rows().last().key, QString::number(rows - 2));
    }

    void resetIsOneResetWhateverChanged() {
        auto model = newModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->update(rowsOf(QStringLiteral("abc")));
        Spies spies(model.get());
        // Only c goes, which update() could report as one removed range; reset() must send
        // modelReset instead. The size drops from 3 to 2, so countChanged follows too.
        model->reset(rowsOf(QStringLiteral("ab")));
        QCOMPARE(spies.resets.count(), 1);
        QCOMPARE(spies.inserted.count() + spies.removed.count() + spies.moved.count(), 0);
        QCOMPARE(spies.counts.count(), 1);
        QCOMPARE(keysOf(*model), QStringLiteral("ab"));
    }
};

KORVALT_TEST_GUILESS_MAIN(TestRowListModel)

}  // namespace tst_row_list_model
#include "tst_row_list_model.moc"
