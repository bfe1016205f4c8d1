// The name a card without text of its own is heard by: the texts it shows,
// in their order, without icons, hidden texts or its own controls' words,
// following the texts as they change and the content as it is rebuilt.
#include "core/utils/formats.h"
#include "core/widgets/content_name.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_content_name {

// Covers ContentName in its two uses. The static of() reads an item tree once and returns the name
// at once; an instance given a target keeps text() up to date and signals textChanged. The first
// name after setTarget() comes from a queued scan, so the tests wait for it with QTRY_COMPARE and
// use a plain QCOMPARE where the change must be heard at once.
class TestContentName : public QObject {
    Q_OBJECT

  private:
    // Shared by the items of a test, which are locals there and so are destroyed before the engine
    // that made them.
    QQmlEngine m_engine;

    // Builds one item from a QML body that must hold a single root object, as the imports are put
    // in front of it here. The caller owns the result. It is null when the QML has an error or its
    // root is not a QQuickItem, so callers check it before use.
    std::unique_ptr<QQuickItem> build(const QByteArray& body) {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\n" + body, QUrl());
        std::unique_ptr<QObject> made(component.create());
        // create() gives null on a QML error; without this line the log would show a failed
        // QVERIFY but not the reason.
        if (!made) qWarning().noquote() << component.errorString();
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem *>(made.release()));
    }

  private slots:
    // The texts are joined as a list in English is, but where a test says otherwise.
    void init() { Formats::setLanguage(QStringLiteral("en")); }

    void namesWhatIsShownInOrder_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("name");
        // The Row inside the Column is read in its place, so nested texts keep their order on
        // screen. Line breaks and runs of spaces become one space and the ends are trimmed: '
        // owed\n 300 ' is heard as "owed 300".
        QTest::newRow("title then figures")
            << QByteArray(
                   "Column { Text { text: 'INV-7' } Row { Text { text: '1,200' } "
                   "Text { text: '  owed\\n 300 ' } } }")
            << QStringLiteral("INV-7, 1,200, owed 300");
        // Three ways of showing nothing: visible false, opacity 0 and a text of spaces alone. None
        // may leave an empty entry or a stray separator behind.
        QTest::newRow("hidden, see-through and empty texts left out")
            << QByteArray(
                   "Item { Text { text: 'Shown' } Text { visible: false; text: 'Hid' } "
                   "Text { opacity: 0; text: 'Faded' } Text { text: '   ' } }")
            << QStringLiteral("Shown");
        // An icon here is a Text whose letters spell the glyph's name, so "play_arrow" would be
        // read out if the icon font did not mark it.
        QTest::newRow("icons left out")
            << QByteArray(
                   "Item { Text { text: 'play_arrow'; font.family: 'Material Icons Round' }"
                   " Text { text: 'Timer' } }")
            << QStringLiteral("Timer");
        // Both a Button and a bare TextInput count as controls, so neither the label "Delete" nor
        // the typed words join the name.
        QTest::newRow("own controls heard on their own")
            << QByteArray(
                   "Item { Text { text: 'Rent' } Button { text: 'Delete' } "
                   "TextInput { text: 'typed' } }")
            << QStringLiteral("Rent");
        // The inner Item's own text stands for everything below it. If its children were read as
        // well, the name would be "01:02:03, 01, 02".
        QTest::newRow("a piece with a text of its own said whole")
            << QByteArray(
                   "Item { Item { property string text: '01:02:03'; "
                   "Text { text: '01' } Text { text: '02' } } }")
            << QStringLiteral("01:02:03");
        QTest::newRow("nothing shown") << QByteArray("Item { Rectangle {} }") << QString();
    }
    void namesWhatIsShownInOrder() {
        QFETCH(QByteArray, qml);
        QFETCH(QString, name);
        const std::unique_ptr<QQuickItem> root = build(qml);
        QVERIFY(root);
        QCOMPARE(ContentName::of(root.get()), name);
        // A null item is allowed and has an empty name.
        QCOMPARE(ContentName::of(nullptr), QString());
    }

    void joinsWithTheLanguagesListSeparator() {
        // init() sets English again before the next test, so this choice does not leak into it.
        Formats::setLanguage(QStringLiteral("fa"));
        const std::unique_ptr<QQuickItem> root =
            build("Row { Text { text: 'INV-7' } Text { text: '1,200' } }");
        QVERIFY(root);
        // The separator is the Arabic comma, U+060C, and a space; the comma inside "1,200" belongs
        // to the text and stays as it is.
        QCOMPARE(ContentName::of(root.get()), QStringLiteral("INV-7\u060C 1,200"));
    }

    void followsTextsVisibilityAndRebuiltContent() {
        // The aliases let the test change the inner texts through the root, without looking the
        // children up.
        const std::unique_ptr<QQuickItem> root = build(
            "Item { property alias title: title.text; property alias figureShown: "
            "figure.visible\n Text { id: title; text: 'Before' } "
            "Text { id: figure; text: '42' } }");
        QVERIFY(root);
        ContentName name;
        QSignalSpy changes(&name, &ContentName::textChanged);
        name.setTarget(root.get());
        QTRY_COMPARE(name.text(), QStringLiteral("Before, 42"));

        root->setProperty("title", QStringLiteral("After"));
        // No waiting here: a change to a text already known must reach the name before
        // setProperty() returns.
        QCOMPARE(name.text(), QStringLiteral("After, 42"));
        root->setProperty("figureShown", false);
        QCOMPARE(name.text(), QStringLiteral("After"));

        // A text added later, as a loader builds its part.
        QQmlComponent later(&m_engine);
        later.setData("import QtQuick\nText { text: 'Added' }", QUrl());
        auto *added = qobject_cast<QQuickItem *>(later.create());
        QVERIFY(added);
        // Sets the visual parent alone. The item gets no QObject owner from this, which is why the
        // test deletes it itself below.
        added->setParentItem(root.get());
        QTRY_COMPARE(name.text(), QStringLiteral("After, Added"));
        const int before = int(changes.count());
        delete added;
        QTRY_COMPARE(name.text(), QStringLiteral("After"));
        // Removing the text must be told once, not once for the lost child and again for the new
        // scan.
        QCOMPARE(int(changes.count()), before + 1);
        // Setting the same text again says nothing new.
        root->setProperty("title", QStringLiteral("After"));
        QCOMPARE(int(changes.count()), before + 1);
    }

    // A list hides a row it keeps for later and shows it again with another
    // record's texts, the row itself or the item around it.
    void shownAgainIsHeardByTheTextsItShowsThen_data() {
        QTest::addColumn<bool>("byItsParent");
        QTest::newRow("the card itself") << false;
        QTest::newRow("the row around it") << true;
    }
    void shownAgainIsHeardByTheTextsItShowsThen() {
        QFETCH(bool, byItsParent);
        const std::unique_ptr<QQuickItem> row = build(
            "Item { property Item card: card\n Item { id: card; property alias title: "
            "title.text; property alias figureShown: figure.visible\n Text { id: title; text: "
            "'Before' } Row { Text { id: figure; text: '42' } Text { text: 'owed' } } } }");
        QVERIFY(row);
        auto *card = row->property("card").value<QQuickItem *>();
        // Hiding the row hides the card too, since an item's visibility in Qt Quick depends on its
        // ancestors. Both cases must therefore end in the same names.
        QQuickItem *shown = byItsParent ? row.get() : card;
        ContentName name;
        name.setTarget(card);
        QTRY_COMPARE(name.text(), QStringLiteral("Before, 42, owed"));

        shown->setVisible(false);
        QCOMPARE(name.text(), QString());
        card->setProperty("title", QStringLiteral("After"));
        card->setProperty("figureShown", false);
        // Changes made while the card is hidden must not bring a name back.
        QCOMPARE(name.text(), QString());
        shown->setVisible(true);
        // Checked without waiting: the name must be right the moment the card shows, or the old
        // record's texts would be heard first. The figure is still hidden by its own flag, so
        // "owed" follows the title directly.
        QCOMPARE(name.text(), QStringLiteral("After, owed"));
        card->setProperty("figureShown", true);
        // The figure returns to its place between the others, not to the end.
        QCOMPARE(name.text(), QStringLiteral("After, 42, owed"));
    }

    void targetGoneLeavesNoName() {
        std::unique_ptr<QQuickItem> root = build("Item { Text { text: 'Card' } }");
        QVERIFY(root);
        ContentName name;
        name.setTarget(root.get());
        QTRY_COMPARE(name.text(), QStringLiteral("Card"));
        // A scan queued for a target deleted before it runs finds none.
        std::unique_ptr<QQuickItem> other = build("Item { Text { text: 'Other' } }");
        name.setTarget(other.get());
        other.reset();
        // The target reads null as soon as the item is deleted, before the event loop runs; the
        // old name "Card" may last until the queued scan.
        QCOMPARE(name.target(), nullptr);
        QTRY_COMPARE(name.text(), QString());
        root.reset();
        name.setTarget(nullptr);
        QCOMPARE(name.text(), QString());
    }
};

KORVALT_TEST_MAIN(TestContentName)

}  // namespace tst_content_name
#include "tst_content_name.moc"
