/*
 * Tests the file panel's logic without a window: FilePanelState, which keeps the folder, the typed
 * name and the final answer, and FilePanelRows, which filters and sorts a folder listing for it.
 * Row tests feed hand-built models, so order and text do not depend on the disk, while tests that
 * open folders or save over files use real temporary ones. An answer runs from setFileName,
 * select, pick or activate through accept, sometimes by way of overwriteAsked and answerOverwrite,
 * to one finished signal, and signal spies count each step. The language is shared by the whole
 * process, so it is set again before every test.
 */
#include "core/l10n/localization.h"
#include "core/platform/file_panel_rows.h"
#include "core/platform/file_panel_state.h"
#include "core/utils/formats.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace tst_file_panel_state {

namespace {

// A folder listing with FolderListModel's role names.
enum ListingRole {
    // These numbers belong to this file alone; setItemRoleNames ties them to the names that
    // FilePanelRows can look up.
    FileName = Qt::UserRole + 1,
    FilePath,
    FileIsDir,
    FileSize,
    FileModified,
};

// The defaults keep the tables short: {"b.pdf"} is a file of size 0 and {"Zeta", true} a folder.
struct Entry {
    QString name;
    bool dir = false;
    qint64 size = 0;
};

// The caller owns the returned model, while setSource is given only a plain pointer to it.
std::unique_ptr<QStandardItemModel> listing(const QList<Entry>& entries) {
    auto model = std::make_unique<QStandardItemModel>();
    model->setItemRoleNames({{FileName, "fileName"},
                             {FilePath, "filePath"},
                             {FileIsDir, "fileIsDir"},
                             {FileSize, "fileSize"},
                             {FileModified, "fileModified"}});
    for (const Entry& entry : entries) {
        auto *item = new QStandardItem;
        item->setData(entry.name, FileName);
        // The /data paths are made up, so a test that needs the file or folder to exist has to
        // build its own model.
        item->setData(QStringLiteral("/data/") + entry.name, FilePath);
        item->setData(entry.dir, FileIsDir);
        item->setData(entry.size, FileSize);
        // A fixed day lets the date tests compare exact text.
        item->setData(QDateTime(QDate(2026, 12, 16), QTime(10, 0)), FileModified);
        // appendRow hands the item to the model, which deletes it.
        model->appendRow(item);
    }
    return model;
}

// Reads the names in row order, so one comparison covers both what is filtered out and how the
// rest is sorted.
QStringList names(const FilePanelRows& rows) {
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) out << rows.nameAt(i);
    return out;
}

// Leaves a one-byte file at the path. A failing QVERIFY returns from this helper only: the calling
// test is marked as failed but runs on.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

}  // namespace

class TestFilePanelState : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void savePath_data();
    void savePath();
    void crumbsRunFromTheRoot();
    void rowsListFoldersThenKindsInOrder();
    void rowsFollowTheKindAndTheListing();
    void rowsFormatSizeAndDateInTheLanguage_data();
    void rowsFormatSizeAndDateInTheLanguage();
    void theTypedNameStaysAcrossFolders();
    void savingOverAFileAsksFirst();
    void aTypedFolderNameOpensIt();
    void aBadNameIsRefusedInPlace();
    void openChoosesTheSelectedFileOnly();
    void activateOpensFoldersAndChoosesFiles();
    void goUpStopsAtTheRoot();
    void answersOnce();
};

// Qt Test calls init before every test and every data row, so the Persian row cannot leave its
// language to the tests after it.
void TestFilePanelState::init() {
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("en"));
}

// Each row gives a typed name and the endings of the chosen kind. The name is trimmed, refused if
// it cannot name a file in the folder, and then given the first ending unless it already has one
// from the list.
void TestFilePanelState::savePath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<QString>("expected");  // relative to /out; "" refused
    const QStringList pdf{QStringLiteral("pdf")};
    QTest::newRow("extension added") << "report" << pdf << "report.pdf";
    QTest::newRow("extension kept") << "report.pdf" << pdf << "report.pdf";
    // Endings are compared without regard to case, and the typed capitals are kept.
    QTest::newRow("extension in capitals kept") << "Report.PDF" << pdf << "Report.PDF";
    // "v2" is not among the endings, so it counts as part of the name and .pdf is added after it.
    QTest::newRow("another ending gets the kind's") << "report.v2" << pdf << "report.v2.pdf";
    QTest::newRow("Persian name") << "گزارش آذر" << pdf << "گزارش آذر.pdf";
    QTest::newRow("blanks trimmed") << "  report  " << pdf << "report.pdf";
    QTest::newRow("any kind leaves the name") << "notes" << QStringList() << "notes";
    // Trimming leaves nothing, and the ending must not turn that into a file called ".pdf".
    QTest::newRow("blank") << "   " << pdf << "";
    QTest::newRow("dot") << "." << pdf << "";
    QTest::newRow("dot dot") << ".." << pdf << "";
    QTest::newRow("a slash leaves the folder") << "../etc/passwd" << pdf << "";
    // This path would stay below /out, yet it is refused as well: a typed name never picks another
    // folder.
    QTest::newRow("sub folder") << "a/b" << pdf << "";
}

void TestFilePanelState::savePath() {
    QFETCH(QString, name);
    QFETCH(QStringList, suffixes);
    QFETCH(QString, expected);
    const QString path = FilePanelState::savePath(QStringLiteral("/out"), name, suffixes);
    // A refusal is an empty string, so the folder is put in front only for names that are
    // accepted.
    QCOMPARE(path, expected.isEmpty() ? QString() : QStringLiteral("/out/") + expected);
}

// Each crumb holds a name and the full path up to it, so "sara" carries /home/sara. The trailing
// slash must not add an empty last crumb, and the root alone still gives one.
void TestFilePanelState::crumbsRunFromTheRoot() {
    const QVariantList crumbs = FilePanelState::crumbsOf(QStringLiteral("/home/sara/Documents/"));
    QStringList names, paths;
    for (const QVariant& step : crumbs) {
        names << step.toMap().value(QStringLiteral("name")).toString();
        paths << step.toMap().value(QStringLiteral("path")).toString();
    }
    QCOMPARE(names, (QStringList{"/", "home", "sara", "Documents"}));
    QCOMPARE(paths, (QStringList{"/", "/home", "/home/sara", "/home/sara/Documents"}));
    QCOMPARE(FilePanelState::crumbsOf(QStringLiteral("/")).size(), 1);
}

// Nine entries become six rows. Both dot names and notes.txt drop out, while folders stay whatever
// the suffixes are. Folders come first, and within each group case is ignored and numbers count by
// value: alpha before Zeta, file9 before file10.
void TestFilePanelState::rowsListFoldersThenKindsInOrder() {
    auto model = listing({{"b.pdf"},
                          {"Zeta", true},
                          {"file10.pdf"},
                          {".hidden.pdf"},
                          {"notes.txt"},
                          {"alpha", true},
                          {"file9.pdf"},
                          {".config", true},
                          {"A.PDF"}});
    FilePanelRows rows;
    // The tester listens to the model's signals from here on and fails the test if they do not
    // match its rows, so it is attached before the first change.
    QAbstractItemModelTester tester(&rows);
    // Given in capitals, the suffix still has to match both b.pdf and A.PDF.
    rows.setSuffixes({QStringLiteral("PDF")});
    rows.setSource(model.get());
    QCOMPARE(names(rows),
             (QStringList{"alpha", "Zeta", "A.PDF", "b.pdf", "file9.pdf", "file10.pdf"}));
    QVERIFY(rows.isDirAt(0));
    // Row 2 is A.PDF, the first row after the two folders.
    QVERIFY(!rows.isDirAt(2));
    QCOMPARE(rows.pathAt(0), QStringLiteral("/data/alpha"));
}

void TestFilePanelState::rowsFollowTheKindAndTheListing() {
    auto model = listing({{"a.csv"}, {"b.pdf"}});
    FilePanelRows rows;
    QAbstractItemModelTester tester(&rows);
    // No suffixes are set yet, which means that files of any kind are listed.
    rows.setSource(model.get());
    QCOMPARE(names(rows), (QStringList{"a.csv", "b.pdf"}));
    rows.setSuffixes({QStringLiteral("csv")});
    QCOMPARE(names(rows), (QStringList{"a.csv"}));
    // A file that appears in the listing takes its place, no reset.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    // Both spies start after setSuffixes, so whatever signals the change of kind sends are not
    // counted.
    QSignalSpy inserts(&rows, &QAbstractItemModel::rowsInserted);
    auto *item = new QStandardItem;
    // The data is set before the item joins the model, so the new row can be filtered and sorted
    // by name as it arrives.
    item->setData(QStringLiteral("0.csv"), FileName);
    item->setData(false, FileIsDir);
    model->appendRow(item);
    // The source has the new file last, behind b.pdf, but the rows put it first by name.
    QCOMPARE(names(rows), (QStringList{"0.csv", "a.csv"}));
    QCOMPARE(resets.size(), 0);
    // One insert and no reset matters to a view, which loses its selection and current row on a
    // reset.
    QCOMPARE(inserts.size(), 1);
}

void TestFilePanelState::rowsFormatSizeAndDateInTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("date");
    QTest::newRow("en") << "en"
                        << "13 KB"
                        << "Dec 16, 2026";
    // Persian changes the digits and the calendar, where December 16, 2026 is 25 Azar 1405, but
    // the unit stays KB.
    QTest::newRow("fa") << "fa"
                        << "۱۳ KB"
                        << "۲۵ آذر ۱۴۰۵";
}

void TestFilePanelState::rowsFormatSizeAndDateInTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, size);
    QFETCH(QString, date);
    localizationProvider().setLanguage(language);
    // Folders sort first, so Docs is row 0 and the file of 13,000 bytes is row 1.
    auto model = listing({{"Docs", true}, {"a.pdf", false, 13'000}});
    FilePanelRows rows;
    rows.setSource(model.get());
    const auto text = [&](int row, int role) { return rows.index(row, 0).data(role).toString(); };
    QCOMPARE(text(1, FilePanelRows::SizeTextRole), size);
    QCOMPARE(text(1, FilePanelRows::DateTextRole), date);
    // A folder has no size of its own.
    QCOMPARE(text(0, FilePanelRows::SizeTextRole), QString());
    QCOMPARE(text(0, FilePanelRows::DateTextRole), date);
}

// The typed name replaces the proposed export.pdf and has to survive going into a folder, up and
// back in. The path is put together on accept from the folder open at that time: sub, then mine,
// then .pdf.
void TestFilePanelState::theTypedNameStaysAcrossFolders() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    FilePanelState state(FilePanelState::Mode::Save, dir.path(), QStringLiteral("export.pdf"),
                         {{QStringLiteral("PDF"), {QStringLiteral("pdf")}}});
    state.setFileName(QStringLiteral("mine"));
    state.openFolder(dir.filePath(QStringLiteral("sub")));
    state.goUp();
    state.openFolder(dir.filePath(QStringLiteral("sub")));
    QCOMPARE(state.fileName(), QStringLiteral("mine"));
    QSignalSpy finished(&state, &FilePanelState::finished);
    state.accept();
    QCOMPARE(finished.size(), 1);
    QVERIFY(state.accepted());
    QCOMPARE(state.chosenPath(), dir.filePath(QStringLiteral("sub/mine.pdf")));
}

void TestFilePanelState::savingOverAFileAsksFirst() {
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("taken.pdf")));
    // The name has no ending, yet the file on disk is taken.pdf. The question comes up only if the
    // ending is added before the check for an existing file.
    FilePanelState state(FilePanelState::Mode::Save, dir.path(), QStringLiteral("taken"),
                         {{QStringLiteral("PDF"), {QStringLiteral("pdf")}}});
    QSignalSpy asked(&state, &FilePanelState::overwriteAsked);
    QSignalSpy finished(&state, &FilePanelState::finished);
    state.accept();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.at(0).at(0).toString().contains(QStringLiteral("taken.pdf")));
    // While the question is open the panel has not answered.
    QCOMPARE(finished.size(), 0);
    // A second press while the question is open asks nothing more.
    state.accept();
    QCOMPARE(asked.size(), 1);
    // No closes the question but not the panel, so the next accept asks again.
    state.answerOverwrite(false);
    QCOMPARE(finished.size(), 0);
    state.accept();
    QCOMPARE(asked.size(), 2);
    // Yes finishes with the path that was asked about; no further accept is needed.
    state.answerOverwrite(true);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(state.chosenPath(), dir.filePath(QStringLiteral("taken.pdf")));
}

// A name that matches an existing folder is a way into it, not a file to save. The name is cleared
// on entry, which leaves nothing to accept until another one is typed.
void TestFilePanelState::aTypedFolderNameOpensIt() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2026")));
    FilePanelState state(FilePanelState::Mode::Save, dir.path(), QStringLiteral("2026"), {});
    QSignalSpy finished(&state, &FilePanelState::finished);
    state.accept();
    QCOMPARE(finished.size(), 0);
    QCOMPARE(state.folder(), dir.filePath(QStringLiteral("2026")));
    QCOMPARE(state.fileName(), QString());
    QVERIFY(!state.canAccept());
}

// The slash makes the name unusable, so accept leaves the panel open with a message instead of
// finishing.
void TestFilePanelState::aBadNameIsRefusedInPlace() {
    QTemporaryDir dir;
    FilePanelState state(FilePanelState::Mode::Save, dir.path(), QStringLiteral("a/b"), {});
    QSignalSpy finished(&state, &FilePanelState::finished);
    state.accept();
    QCOMPARE(finished.size(), 0);
    QCOMPARE(state.message(), Localization::text("file_panel.bad_name"));
    // Typing alone clears the message, before any new accept.
    state.setFileName(QStringLiteral("ab"));
    QCOMPARE(state.message(), QString());
}

// With a folder selected, canAccept is false and a direct call to accept does nothing either, so
// the rule does not depend on a disabled button.
void TestFilePanelState::openChoosesTheSelectedFileOnly() {
    QTemporaryDir dir;
    FilePanelState state(FilePanelState::Mode::Open, dir.path(), {}, {});
    auto model = listing({{"Docs", true}, {"photo.png"}});
    state.rows()->setSource(model.get());
    QSignalSpy finished(&state, &FilePanelState::finished);
    state.select(0);
    QVERIFY(!state.canAccept());
    state.accept();
    QCOMPARE(finished.size(), 0);
    state.select(1);
    QVERIFY(state.canAccept());
    state.accept();
    QCOMPARE(finished.size(), 1);
    // The path comes from the row's own filePath, not from the panel's folder joined with the
    // name: the panel was opened on the temporary folder, not on /data.
    QCOMPARE(state.chosenPath(), QStringLiteral("/data/photo.png"));
}

void TestFilePanelState::activateOpensFoldersAndChoosesFiles() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Docs")));
    touch(dir.filePath(QStringLiteral("old.pdf")));
    FilePanelState state(FilePanelState::Mode::Save, dir.path(), QStringLiteral("new"),
                         {{QStringLiteral("PDF"), {QStringLiteral("pdf")}}});
    // listing() would give /data paths. Here the rows must point at the real Docs and old.pdf,
    // since entering a folder and asking before an overwrite depend on what is on disk.
    QStandardItemModel model;
    model.setItemRoleNames(
        {{FileName, "fileName"}, {FilePath, "filePath"}, {FileIsDir, "fileIsDir"}});
    for (const auto& [name, isDir] :
         {std::pair{QStringLiteral("Docs"), true}, std::pair{QStringLiteral("old.pdf"), false}}) {
        auto *item = new QStandardItem;
        item->setData(name, FileName);
        item->setData(dir.filePath(name), FilePath);
        item->setData(isDir, FileIsDir);
        model.appendRow(item);
    }
    state.rows()->setSource(&model);
    QSignalSpy asked(&state, &FilePanelState::overwriteAsked);
    // A click on a file while saving takes its name, Enter on it saves over it.
    state.pick(1);
    QCOMPARE(state.fileName(), QStringLiteral("old.pdf"));
    // Puts another name back, so that the question below can only come from the activated row and
    // not from the earlier pick.
    state.setFileName(QStringLiteral("new"));
    state.activate(1);
    QCOMPARE(asked.size(), 1);
    // The question has to be answered before the panel can move on to the folder in row 0.
    state.answerOverwrite(false);
    state.activate(0);
    QCOMPARE(state.folder(), dir.filePath(QStringLiteral("Docs")));
    // activate(1) replaced "new" with the row's name. Neither the refusal nor opening Docs changes
    // it back.
    QCOMPARE(state.fileName(), QStringLiteral("old.pdf"));
}

// From /tmp the first goUp reaches the root. The second has nowhere to go and must not signal, so
// folderChanged is counted once.
void TestFilePanelState::goUpStopsAtTheRoot() {
    FilePanelState state(FilePanelState::Mode::Open, QStringLiteral("/tmp"), {}, {});
    QSignalSpy changed(&state, &FilePanelState::folderChanged);
    state.goUp();
    QCOMPARE(state.folder(), QStringLiteral("/"));
    QVERIFY(state.atRoot());
    state.goUp();
    QCOMPARE(changed.size(), 1);
}

// The first answer is final. After cancel, neither an accept with the usable name "a" nor a second
// cancel sends finished again, and accepted stays false.
void TestFilePanelState::answersOnce() {
    QTemporaryDir dir;
    FilePanelState state(FilePanelState::Mode::Save, dir.path(), QStringLiteral("a"), {});
    QSignalSpy finished(&state, &FilePanelState::finished);
    state.cancel();
    state.accept();
    state.cancel();
    QCOMPARE(finished.size(), 1);
    QVERIFY(!state.accepted());
}

KORVALT_TEST_GUILESS_MAIN(TestFilePanelState)

}  // namespace tst_file_panel_state
#include "tst_file_panel_state.moc"
