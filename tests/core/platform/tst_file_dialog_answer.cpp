/*
 * Tests the steps around a file dialog: how its raw answer becomes a path, a cancel or an
 * exception, which folder it starts in, and how a typed save name gets its ending. The answer and
 * ending tests are table driven, with each _data function filling the columns its partner fetches
 * by the same names. Two tests change state that belongs to the whole process, environment
 * variables in one and the folder check in the other, and set it again before they end because
 * later tests share it.
 */
#include "core/platform/file_dialog.h"
#include "core/platform/file_panel_state.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <unistd.h>

namespace tst_file_dialog_answer {

class TestFileDialogAnswer : public QObject {
    Q_OBJECT

  private slots:
    void answers_data();
    void answers();
    void startsAtHomeWhenThereIsNoDocumentsFolder();
    void refusesAFolderThatCannotBeWritten();
    void aSaveKeepsItsTypesEnding_data();
    void aSaveKeepsItsTypesEnding();
};

void TestFileDialogAnswer::answers_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("expected");  // "" cancel, "!" failure, else the path

    // The modes travel as int, a type QTest can store and print without registration; answers()
    // casts them back.
    const int open = int(FileDialogMode::Open);
    const int save = int(FileDialogMode::Save);
    // The path is a good one, so only the false flag can make this a cancel.
    QTest::newRow("cancelled") << save << false << "report.pdf"
                               << "";
    QTest::newRow("saved into a folder that exists") << save << true << "report.pdf"
                                                     << "report.pdf";
    // Nothing creates "missing" in the temporary folder, so the save has to throw instead of
    // returning a path that cannot be written.
    QTest::newRow("saved into a missing folder") << save << true << "missing/report.pdf"
                                                 << "!";
    QTest::newRow("accepted with no file") << save << true << ""
                                           << "!";
    // photo.png is never created either, so this row also fixes that an opened path is returned
    // without a check that the file exists.
    QTest::newRow("opened") << open << true << "photo.png"
                            << "photo.png";
    QTest::newRow("open accepted with no file") << open << true << ""
                                                << "!";
}

void TestFileDialogAnswer::answers() {
    QFETCH(int, mode);
    QFETCH(bool, accepted);
    QFETCH(QString, relativePath);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // filePath("") would give the temporary folder itself, so an empty answer has to be passed on
    // as an empty string.
    const QString path = relativePath.isEmpty() ? QString() : dir.filePath(relativePath);
    // Failure rows leave here, before the plain call below, where the exception would escape the
    // test.
    if (expected == QLatin1String("!")) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 (void)checkedDialogPath(FileDialogMode(mode), accepted, path));
        return;
    }
    const std::optional<QString> answer = checkedDialogPath(FileDialogMode(mode), accepted, path);
    if (expected.isEmpty()) {
        // A cancel is an empty optional, not an optional holding an empty path.
        QVERIFY(!answer);
    } else {
        // QVERIFY returns from the test when it fails, so the dereference below needs a value and
        // has one.
        QVERIFY(answer);
        QCOMPARE(*answer, dir.filePath(expected));
    }
}

void TestFileDialogAnswer::startsAtHomeWhenThereIsNoDocumentsFolder() {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // On Linux, Qt reads the user's folder settings from user-dirs.dirs in this folder. Pointing
    // it into the new home keeps the machine's own Documents setting out of the result.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    const QString withoutDocuments = dialogStartFolder();
    // The folder appears between two calls in one process, so the second answer must come from a
    // new look at the disk, not from a remembered one.
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
    const QString withDocuments = dialogStartFolder();
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    // Compared only after the variables are set back, since a failing QCOMPARE returns at once.
    QCOMPARE(withoutDocuments, home.path());
    QCOMPARE(withDocuments, home.filePath(QStringLiteral("Documents")));
}

// A save into a folder the user may not write to fails before the write,
// with a reason the caller shows; opening from it is fine.
void TestFileDialogAnswer::refusesAFolderThatCannotBeWritten() {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Root writes anywhere: judge by the folder's mode bits, as for anyone else.
    if (::geteuid() == 0)
        setFolderWritableCheck([](const QString& folder) {
            // WriteOwner is the owner's mode bit whoever asks, while WriteUser would answer for
            // root. The locked folder lacks the bit and the temporary folder around it has it, so
            // both checks below hold for root too.
            return bool(QFile::permissions(folder) & QFile::WriteOwner);
        });
    const QString path = locked + QStringLiteral("/report.pdf");
    QVERIFY(!folderWritable(locked));
    QVERIFY(folderWritable(dir.path()));
    // The same path and flag are used for both calls; only the mode decides between the exception
    // here and the path returned below.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             (void)checkedDialogPath(FileDialogMode::Save, true, path));
    QCOMPARE(checkedDialogPath(FileDialogMode::Open, true, path), std::optional<QString>(path));
    // The replaced check would outlast this test, so an empty function takes the lambda's place.
    setFolderWritableCheck({});
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// mimeType and proposed describe what is being saved, typed is what the user entered instead, and
// saved is the expected file name without its folder.
void TestFileDialogAnswer::aSaveKeepsItsTypesEnding_data() {
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("pdf") << "application/pdf"
                         << "tasks.pdf"
                         << "December"
                         << "December.pdf";
    QTest::newRow("csv") << "text/csv"
                         << "tasks.csv"
                         << "hours"
                         << "hours.csv";
    QTest::newRow("a picture stays a picture") << "image/png"
                                               << "طرح اولیه.png"
                                               << "copy-of-design"
                                               << "copy-of-design.png";
    // The ending added is lower case although the proposed one is in capitals.
    QTest::newRow("a photo in capitals") << "image/jpeg"
                                         << "Photo.JPG"
                                         << "beach"
                                         << "beach.jpg";
    // A type can have several endings. The typed one is among them, so the result is not
    // beach.jpeg.jpg.
    QTest::newRow("the type's other ending is kept") << "image/jpeg"
                                                     << "Photo.JPG"
                                                     << "beach.jpeg"
                                                     << "beach.jpeg";
    // The proposed ending wins over the type's own, giving notes.md and not notes.txt.
    QTest::newRow("a proposed ending the type does not know") << "text/plain"
                                                              << "README.md"
                                                              << "notes"
                                                              << "notes.md";
    // The type gives no useful ending here, so zipx can only come from the proposed name.
    QTest::newRow("bytes of no known type") << "application/octet-stream"
                                            << "backup.zipx"
                                            << "old"
                                            << "old.zipx";
    QTest::newRow("nothing to go by") << "application/octet-stream"
                                      << "blob"
                                      << "blob2"
                                      << "blob2";
}

// A typed name without its ending gets the one of what is saved, and the
// proposed name is saved as it stands.
void TestFileDialogAnswer::aSaveKeepsItsTypesEnding() {
    QFETCH(QString, mimeType);
    QFETCH(QString, proposed);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    const QList<FileKind> kinds = fileKindsFor(mimeType, proposed);
    // At most one kind comes back, so its suffixes are the whole rule. An empty list is allowed,
    // and first() must not be called on it.
    QVERIFY(kinds.size() <= 1);
    const QStringList suffixes = kinds.isEmpty() ? QStringList() : kinds.first().suffixes;
    const QString folder = QStringLiteral("/tmp/out");
    QCOMPARE(FilePanelState::savePath(folder, typed, suffixes), folder + u'/' + saved);
    // The proposal must not gain a second ending: Photo.JPG stays as it is and does not become
    // Photo.JPG.jpg.
    QCOMPARE(FilePanelState::savePath(folder, proposed, suffixes), folder + u'/' + proposed);
}

KORVALT_TEST_GUILESS_MAIN(TestFileDialogAnswer)

}  // namespace tst_file_dialog_answer
#include "tst_file_dialog_answer.moc"
