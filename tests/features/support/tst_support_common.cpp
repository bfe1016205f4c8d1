// Choosing ticket images, the pending-image list, and the ticket labels and colours.
#include "core/l10n/localization.h"
#include "core/theme/app_theme.h"
#include "features/support/support_common.h"

#include "support/fake_open_panel.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tst_support_common {

// Tests the picking of ticket images, the list of images waiting to be sent, and the label and
// colour chosen for a ticket's status or priority. The image tests write a file of a set size into
// a temporary directory, hand its path to a fake open panel and wait for the task that picks or
// adds it. The fake is installed before each test and taken out after it. Expected texts come from
// the same localization lookup as the app's, with the language set once to English.
class TestSupportCommon : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Set by init() and taken out of OpenPanel by cleanup(), so it is for use only between the
    // two.
    FakeOpenPanel *panel = nullptr;

    // The content is nothing but 'x', so an accepted file such as shot.png shows that the choice
    // rests on name and size, not on decoding an image. The path is empty when the file cannot be
    // opened.
    QString fileOf(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(QByteArray(size, 'x'));
        return path;
    }

    // What one "attach image" gave for the toast: "none" when nothing.
    static QString refusal(PendingImageList& list) {
        // "none" stands for an added image as well as for a list that was already full, so callers
        // check the count too.
        return waitForTask(addPendingImage(&list)).value_or(QStringLiteral("none"));
    }

  private slots:
    void initTestCase() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("en"));
    }
    void init() { panel = FakeOpenPanel::install(); }
    void cleanup() { OpenPanel::setInstance(nullptr); }

    void picksOnlyImagesUpToFourMebibytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("error");  // empty: accepted
        QTest::newRow("png") << "shot.png" << qint64(10) << "";
        QTest::newRow("upper-case JPG") << "PHOTO.JPG" << qint64(10) << "";
        // Only the text after the last dot makes this name pass; counted from the first dot the
        // suffix would be "b.heif".
        QTest::newRow("heif") << "a.b.heif" << qint64(10) << "";
        // 4 × 1024 × 1024 = 4,194,304 bytes: the limit itself is accepted, and the next row is
        // refused.
        QTest::newRow("exactly 4 MiB") << "big.webp" << qint64(4'194'304) << "";
        QTest::newRow("one byte more") << "big.png" << qint64(4'194'305) << "support.image_too_big";
        QTest::newRow("bmp") << "old.bmp" << qint64(10) << "support.only_images";
        QTest::newRow("text") << "notes.txt" << qint64(10) << "support.only_images";
        // The whole name equals an accepted suffix, so the check must also ask whether there is a
        // dot at all.
        QTest::newRow("no dot") << "png" << qint64(10) << "support.only_images";
        QTest::newRow("dot at the end") << "image." << qint64(10) << "support.only_images";
    }
    void picksOnlyImagesUpToFourMebibytes() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        panel->nextPath = fileOf(name, size);
        try {
            const std::optional<PendingImage> image = waitForTask(pickTicketImage(nullptr));
            // A refusal is thrown out of waitForTask, so getting here with an error key in the row
            // means the file was let through.
            QVERIFY2(error.isEmpty(), "accepted a file that must be refused");
            QVERIFY(image);
            QCOMPARE(image->name, name);
            QCOMPARE(image->bytes.size(), size);
        } catch (const TicketImageError& e) {
            // The exception carries the text ready for display, so the row's key is looked up
            // before the two are compared.
            QCOMPARE(QString::fromStdString(e.what()),
                     Localization::text(error.toLatin1().constData()));
        }
    }

    // A panel closed without a choice gives an empty optional and no exception, so callers can
    // tell cancelling from a refusal.
    void cancellingPicksNothing() {
        panel->nextPath = std::nullopt;
        QVERIFY(!waitForTask(pickTicketImage(nullptr)));
    }

    void labelsComeFromTheStatusText() {
        QCOMPARE(ticketStatusLabel("answered"), Localization::text("support.status_answered"));
        QCOMPARE(ticketPriorityLabel("high"), Localization::text("support.priority_high"));
        // A status the app does not know still gets a key made from its text.
        QCOMPARE(ticketStatusLabel("escalated"), QStringLiteral("support.status_escalated"));
    }

    void colours_data() {
        // colours() builds the same two colours again; change them in both places or the derived
        // values no longer match.
        const QColor onSurface(20, 30, 40);
        const QColor primary(200, 10, 10);
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("open") << "status"
                              << "open" << QColor::fromRgba(0xFFF59E0B);
        QTest::newRow("answered") << "status"
                                  << "answered" << QColor::fromRgba(0xFF1DB954);
        QTest::newRow("closed") << "status"
                                << "closed" << AppTheme::alpha(onSurface, 45);
        // An unknown status looks like a closed one, while an unknown priority further down looks
        // like a normal one.
        QTest::newRow("unknown status") << "status"
                                        << "escalated" << AppTheme::alpha(onSurface, 45);
        QTest::newRow("high") << "priority"
                              << "high" << primary;
        QTest::newRow("low") << "priority"
                             << "low" << AppTheme::alpha(onSurface, 40);
        QTest::newRow("normal") << "priority"
                                << "normal" << QColor::fromRgba(0xFF3B82F6);
        QTest::newRow("unknown priority") << "priority"
                                          << "urgent" << QColor::fromRgba(0xFF3B82F6);
    }
    void colours() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QColor, expected);
        const QColor onSurface(20, 30, 40);
        const QColor primary(200, 10, 10);
        const QColor got = kind == QLatin1String("status")
                               ? ticketStatusColor(value, onSurface)
                               : ticketPriorityColor(value, primary, onSurface);
        // QColor's own comparison also looks at the colour model and 16-bit components; rgba()
        // compares just the four 8-bit channels.
        QCOMPARE(got.rgba(), expected.rgba());
    }

    void pendingListHoldsAtMostThree() {
        PendingImageList list;
        QSignalSpy counted(&list, &PendingImageList::countChanged);
        // Four appends meet a limit of three: 3.png is dropped, and no countChanged comes for it.
        for (int i = 0; i < 4; ++i) list.append({QStringLiteral("%1.png").arg(i), "x"});
        QCOMPARE(list.count(), 3);
        QVERIFY(!list.canAdd());
        QCOMPARE(counted.count(), 3);
        list.remove(1);
        // Removing index 1 from 0.png, 1.png, 2.png moves 2.png from index 2 to 1.
        QCOMPARE(list.images().at(1).name, QStringLiteral("2.png"));
        list.remove(7);  // out of range: ignored
        QCOMPARE(list.count(), 2);
        list.clear();
        QCOMPARE(list.rowCount(), 0);
    }

    // Two images may share a name; removing one leaves the other's row.
    void removingAnImageSignalsItsRowOnly() {
        PendingImageList list;
        // From here on the tester reports a breach of the item model rules as a test failure, so
        // the appends are checked along with the removal.
        QAbstractItemModelTester tester(&list);
        list.append({QStringLiteral("a.png"), "1"});
        list.append({QStringLiteral("a.png"), "2"});
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        list.remove(0);
        QCOMPARE(removed.count(), 1);
        // Argument 1 of rowsRemoved is the first removed row; argument 0 is the parent index.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 0);
        // Both images are called a.png, so only the bytes tell which one stayed.
        QCOMPARE(list.value(0, QStringLiteral("bytes")).toByteArray(), QByteArray("2"));
    }

    void addingGivesARefusalForTheToastAndStopsAtThree() {
        PendingImageList list;

        panel->nextPath = fileOf("notes.txt", 3);
        QCOMPARE(refusal(list), Localization::text("support.only_images"));
        QCOMPARE(list.count(), 0);

        panel->nextPath = fileOf("a.png", 3);
        // The same file goes in three times: a repeated name is no reason to refuse.
        for (int i = 0; i < 3; ++i) QCOMPARE(refusal(list), QStringLiteral("none"));
        QCOMPARE(list.count(), 3);
        const int calls = panel->calls;
        QCOMPARE(refusal(list), QStringLiteral("none"));
        QCOMPARE(panel->calls, calls);  // no panel for a fourth
        QCOMPARE(list.count(), 3);

        panel->fail = true;
        // A place is freed first, because a full list ends the task before the failing panel would
        // be asked.
        list.remove(0);
        // The panel's failure comes back as text for the toast instead of an exception, and the
        // two images left in the list stay.
        QCOMPARE(refusal(list), QStringLiteral("no file panel"));
        QCOMPARE(list.count(), 2);
    }
};

KORVALT_TEST_MAIN(TestSupportCommon)

}  // namespace tst_support_common
#include "tst_support_common.moc"
