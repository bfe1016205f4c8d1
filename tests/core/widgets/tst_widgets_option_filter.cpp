/*
 * Table-driven tests for the logic behind a picker: which options a query leaves visible, which
 * label a value selects, whether a pick changes anything, and what text a labeller yields. Most
 * cases pair a _data slot, which fills rows, with a slot of the same name that Qt Test runs once
 * per row. The filtering and selection cases share the option list built by clients(), so their
 * expected indices and labels depend on its order. The other cases take their values from the row
 * or from a short literal list, and the test class holds no state between slots.
 */
#include "core/widgets/option_filter.h"
#include "core/widgets/picker_rules.h"
#include "support/test_main.h"

#include <QJSEngine>
#include <QRegularExpression>
#include <QTest>

namespace tst_widgets_option_filter {

namespace {

// The subtitle key is present even when no subtitle is given; it then holds a null QString.
QVariantMap option(const QVariant& value, const QString& label, const QString& subtitle = {}) {
    return {{QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("subtitle"), subtitle}};
}

// A none-or-all entry first, then three clients.
QVariantList clients() {
    // Expected indices elsewhere count along this list: 0 is the none entry with an invalid
    // QVariant as its value, 1 has a subtitle in Latin letters, 2 has a Persian name and Persian
    // digits, 3 has no subtitle. Inserting or reordering entries changes the rows of
    // visible_data().
    return {option(QVariant(), QStringLiteral("All clients")),
            option(QStringLiteral("c1"), QStringLiteral("Ali Rezaei"), QStringLiteral("Web site")),
            option(QStringLiteral("c2"), QStringLiteral("علی کریمی"), QStringLiteral("۱۲۰۰ تومان")),
            option(QStringLiteral("c3"), QStringLiteral("Sara"))};
}

}  // namespace

class TestOptionFilter : public QObject {
    Q_OBJECT

  private slots:
    void visible_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<bool>("noMatch");
        QTest::newRow("empty query lists all") << "" << QList<int>{0, 1, 2, 3} << false;
        // Lower-case "sara" finds "Sara", so case is ignored. Index 0 stays although "All clients"
        // does not contain the query.
        QTest::newRow("label") << "sara" << QList<int>{0, 3} << false;
        QTest::newRow("subtitle counts") << "web" << QList<int>{0, 1} << false;
        // The query ends in the Arabic yeh and the label of c2 has the Persian one, two different
        // code points that must compare as equal.
        QTest::newRow("arabic yeh matches persian yeh")
            << QStringLiteral("علي") << QList<int>{0, 2} << false;
        // The query's comma has to be dropped and the digits brought to one script before "1,200"
        // can be found in the Persian subtitle of c2.
        QTest::newRow("digits of any script") << "1,200" << QList<int>{0, 2} << false;
        // The visible list still holds index 0 here while noMatch is true, so noMatch cannot be
        // decided by testing that list for emptiness alone.
        QTest::newRow("nothing matches keeps the none entry") << "zzz" << QList<int>{0} << true;
        QTest::newRow("blank query is empty") << "   " << QList<int>{0, 1, 2, 3} << false;
    }

    void visible() {
        QFETCH(QString, query);
        QFETCH(QList<int>, indices);
        QFETCH(bool, noMatch);
        const QList<PickerOptionData> options = OptionFilter::parse(clients());
        const QList<int> visible = OptionFilter::visibleIndices(options, query);
        QCOMPARE(visible, indices);
        QCOMPARE(OptionFilter::noMatch(options, visible, query), noMatch);
    }

    void noMatchNeverWithEmptyQuery() {
        // Both calls pass the same empty lists; only the query differs. An empty list without a
        // query does not count as a failed search.
        QVERIFY(!OptionFilter::noMatch({}, {}, QString()));
        QVERIFY(OptionFilter::noMatch({}, {}, QStringLiteral("x")));
    }

    void selection_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("key") << QVariant(QStringLiteral("c3")) << "Sara";
        // An invalid QVariant is the none entry's own value, so it resolves to that label. The
        // unknown key below must not fall back to it and gives an empty label.
        QTest::newRow("none selects the none entry") << QVariant() << "All clients";
        QTest::newRow("unknown key shows nothing") << QVariant(QStringLiteral("zz")) << "";
    }

    void selection() {
        QFETCH(QVariant, value);
        QFETCH(QString, label);
        OptionFilter filter;
        filter.setOptions(clients());
        filter.setValue(value);
        QCOMPARE(filter.selectedLabel(), label);
    }

    void picks_data() {
        QTest::addColumn<QVariant>("picked");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<bool>("isNew");
        const QVariant none;
        // A pick arrives as a map with a "value" key. That keeps choosing the none entry, a map
        // holding an invalid variant, apart from dismissing the picker, which is a bare invalid
        // variant.
        const auto wrap = [](const QVariant& v) { return QVariant(QVariantMap{{"value", v}}); };
        QTest::newRow("dismissed") << none << QVariant("c1") << false;
        QTest::newRow("same key") << wrap("c1") << QVariant("c1") << false;
        QTest::newRow("other key") << wrap("c2") << QVariant("c1") << true;
        QTest::newRow("none entry from a key") << wrap(none) << QVariant("c1") << true;
        QTest::newRow("none entry again") << wrap(none) << none << false;
        // The current key "zz" matches no option in clients(), yet going from it to none still
        // counts as a change, because the comparison sees just the two values.
        QTest::newRow("absent value from unmatched key") << wrap(none) << QVariant("zz") << true;
    }

    void picks() {
        QFETCH(QVariant, picked);
        QFETCH(QVariant, current);
        QFETCH(bool, isNew);
        QCOMPARE(OptionFilter::isNewPick(picked, current), isNew);
    }

    // The none entry reaches the screen as null whether its option holds an
    // empty variant or a null, and a key as itself.
    void choicesReachTheScreenAsKeysOrNull_data() {
        QTest::addColumn<QVariant>("picked");
        QTest::addColumn<QVariant>("reported");
        QTest::addColumn<QString>("uuid");
        const auto wrap = [](const QVariant& v) { return QVariant(QVariantMap{{"value", v}}); };
        // This is a valid variant of type std::nullptr_t, unlike QVariant(), which has no type at
        // all. choiceOf() has to turn the second into the first.
        const QVariant null = QVariant::fromValue(nullptr);
        QTest::newRow("a key") << wrap("c1") << QVariant("c1") << "c1";
        QTest::newRow("an empty variant") << wrap(QVariant()) << null << "";
        QTest::newRow("a null") << wrap(null) << null << "";
        // An empty text keeps its QString type through choiceOf(), yet chosenUuid() gives no value
        // for it.
        QTest::newRow("an empty text") << wrap(QString()) << QVariant(QString()) << "";
    }
    void choicesReachTheScreenAsKeysOrNull() {
        QFETCH(QVariant, picked);
        QFETCH(QVariant, reported);
        QFETCH(QString, uuid);
        const QVariant choice = OptionFilter::choiceOf(picked);
        // The type is checked apart from the value, since the type is what tells a null from an
        // empty variant.
        QCOMPARE(choice.metaType(), reported.metaType());
        QCOMPARE(choice, reported);
        QCOMPARE(chosenUuid(choice).value_or(QString()), uuid);
        // value_or() above gives an empty string both for no value and for a stored empty string;
        // this check rules out the second.
        QCOMPARE(chosenUuid(choice).has_value(), !uuid.isEmpty());
    }

    void initialOffset_data() {
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<int>("offset");
        // Value 5 sits at index 4 and gives 96, while value 3 at index 2 still gives 0, so the
        // list starts unscrolled for the early options. A value that is not in the list also
        // starts at the top.
        QTest::newRow("fifth option") << QVariant(5) << 96;
        QTest::newRow("third option") << QVariant(3) << 0;
        QTest::newRow("first option") << QVariant(1) << 0;
        QTest::newRow("not among them") << QVariant(42) << 0;
    }

    void initialOffset() {
        QFETCH(QVariant, current);
        QFETCH(int, offset);
        // These options are bare values, not the maps that parse() takes.
        const QVariantList options{1, 2, 3, 4, 5, 6, 7};
        QCOMPARE(OptionFilter::initialOffset(options, current), offset);
    }

    // A picker shows what its labeller makes of the value; without one the
    // value as text, and nothing for no value or a labeller that fails.
    void labelOf_data() {
        QTest::addColumn<QString>("labeller");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("labeller") << "v => v.toUpperCase()"
                                  << "'en'"
                                  << "EN";
        QTest::newRow("labeller of a number") << "v => 'day ' + v"
                                              << "3"
                                              << "day 3";
        QTest::newRow("no labeller: text") << "null"
                                           << "'fa'"
                                           << "fa";
        QTest::newRow("no labeller: number") << "undefined"
                                             << "12"
                                             << "12";
        // A string is neither null nor callable; it must be treated like a missing labeller and
        // not be called.
        QTest::newRow("not callable: text") << "'x'"
                                            << "'tr'"
                                            << "tr";
        // The labeller would return 'never', so an empty label shows that its text is not used for
        // an undefined value.
        QTest::newRow("no value") << "v => 'never'"
                                  << "undefined"
                                  << "";
        QTest::newRow("null value") << "null"
                                    << "null"
                                    << "";
        // An undefined result gives an empty label, neither the word "undefined" nor the plain
        // value 'fr'.
        QTest::newRow("labeller gives nothing") << "v => undefined"
                                                << "'fr'"
                                                << "";
        QTest::newRow("labeller throws") << "v => { throw new Error('no') }"
                                         << "'fr'"
                                         << "";
    }
    void labelOf() {
        QFETCH(QString, labeller);
        QFETCH(QString, value);
        QFETCH(QString, label);
        QJSEngine engine;
        // The parentheses make the row's text a single expression, so evaluate() returns the
        // function or literal itself.
        const QJSValue fn = engine.evaluate(QStringLiteral("(") + labeller + QStringLiteral(")"));
        const QJSValue v = engine.evaluate(QStringLiteral("(") + value + QStringLiteral(")"));
        // A labeller that throws does so when it is called, not here, so an error at this point
        // means that the row's own script is broken.
        QVERIFY(!fn.isError() && !v.isError());
        // ignoreMessage() must come before the call that warns, and Qt Test fails a test whose
        // announced message does not appear. It is therefore set for the throwing row alone.
        if (QTest::currentDataTag() == QByteArray("labeller throws"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("picker label failed"));
        QCOMPARE(PickerRules::labelOf(fn, v), label);
    }
};

KORVALT_TEST_GUILESS_MAIN(TestOptionFilter)

}  // namespace tst_widgets_option_filter
#include "tst_widgets_option_filter.moc"
