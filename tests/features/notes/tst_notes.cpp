/*
 * Checks the notes screen from its list model to its editor, together with the project links,
 * deletion and undo that touch it. Tests save notes into the shared repository and expect a
 * presenter that is already open to follow, in its rows as well as its state. Much of the search
 * and row coverage works by comparison: a presenter that lived through the changes has to show
 * what one built afterwards shows for the same query. Editor tests fill in a form controller, call
 * save() and read the record back by uuid. The clock stays pinned for the whole class while the
 * environment is rebuilt around each test, so ages and counts are exact.
 */
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/screens/ahead_work.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/delete_with_undo.h"
#include "core/widgets/snack_host.h"
#include "features/notes/note_form_controller.h"
#include "features/notes/notes_list_model.h"
#include "features/notes/notes_presenter.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QAbstractItemModelTester>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_notes {

namespace {

// The pinned clock returns this same instant, so a note made with daysAgo 0 is as new as one the
// editor saves during a test.
const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));

// Builds a note without saving it. The uuid comes from n, so a second call with the same n
// describes the same note, and saving that one is how the tests express an edit. The project link
// stays unset unless the caller adds it.
NoteItem note(int n, const QString& title, bool pinned, int daysAgo, const QString& body = {}) {
    NoteItem item;
    item.uuid = uuidOf(n);
    item.title = title;
    item.body = body;
    item.pinned = pinned;
    item.updatedAt = kNow.addDays(-daysAgo);
    return item;
}

// Unlike note(), this saves before it returns, so callers may ignore the result. Projects and
// notes draw their uuids from the same uuidOf(), so the same number gives both the same uuid; the
// tests use different numbers for the two.
Project project(int n, const QString& title, ProjectStatus status) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = title;
    p.status = status;
    projectsRepoProvider().save(p);
    return p;
}

// Reads the title as the card shows it. A note without a title therefore gives its date here, not
// an empty string.
QStringList titlesOf(const RowListModel& model) {
    QStringList out;
    for (int row = 0; row < model.count(); ++row)
        out.append(model.value(row, QStringLiteral("title")).toString());
    return out;
}

enum class NoteChange { none, edited, added, language, removed, syncPull };

// Every row's key and values, as the list shows them.
QList<QVariantList> rowsOf(const RowListModel& model) {
    // The key goes first and the role values follow in the model's order, so comparing two of
    // these lists checks which notes are shown, their order and their contents in one step.
    QList<QVariantList> out;
    for (const RowListModel::Row& row : model.rows())
        out.append(QVariantList{row.key} + row.values);
    return out;
}

// The options arrive as variant maps, as QML reads them. The first label is the one for no
// project, followed by the project titles.
QStringList optionLabels(const NoteFormController& editor) {
    QStringList out;
    for (const QVariant& o : editor.projectOptions())
        out.append(o.toMap().value(QStringLiteral("label")).toString());
    return out;
}

}  // namespace

class TestNotes : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        localizationProvider().init();
        // Set once for the whole class. The editor stamps its saves with this time, which lets a
        // test compare updatedAt with kNow exactly.
        DeviceClock::setSourceForTesting([] { return kNow; });
    }
    void cleanupTestCase() { DeviceClock::setSourceForTesting({}); }
    // A new environment for each test, so the repositories start empty and a test can compare
    // count() with plain numbers.
    void init() { m_env = std::make_unique<FormEnv>(); }
    void cleanup() { m_env.reset(); }

    void pinnedNotesComeFirstThenTheLatestChanged() {
        // The pin outranks the date: the note pinned 400 days ago still stands above the unpinned
        // one of today. Among the pinned notes the later change comes first. Notes 4 and 5 have
        // the same time, and that tie has to come out in a fixed order, A before B.
        const std::vector<NoteItem> notes{
            note(1, QStringLiteral("today"), false, 0),
            note(2, QStringLiteral("pinned long ago"), true, 400),
            note(3, QStringLiteral("pinned yesterday"), true, 1),
            note(4, QStringLiteral("same time A"), false, 3),
            note(5, QStringLiteral("same time B"), false, 3),
        };
        QStringList order;
        for (const NoteItem *n : NotesListModel::ordered(notes)) order.append(n->title);
        QCOMPARE(order, (QStringList{"pinned yesterday", "pinned long ago", "today", "same time A",
                                     "same time B"}));
    }

    // Two limits are covered, four lines and 600 UTF-16 units. In the last row 599 letters are
    // followed by an emoji that takes units 600 and 601; a plain cut at 600 would keep half of it,
    // so the preview ends at 599.
    void thePreviewIsTheBodysStart_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("preview");
        QTest::newRow("short") << "one line"
                               << "one line";
        QTest::newRow("four lines stay") << "a\nb\nc\nd"
                                         << "a\nb\nc\nd";
        QTest::newRow("the fifth goes") << "a\nb\nc\nd\ne\nf"
                                        << "a\nb\nc\nd";
        QTest::newRow("long line cut") << QString(700, u'x') << QString(600, u'x');
        // A pair is never split: the cut falls before it.
        QTest::newRow("pair at the cut")
            << QString(599, u'x') + QString::fromUtf8("😀") + "tail" << QString(599, u'x');
    }
    void thePreviewIsTheBodysStart() {
        QFETCH(QString, body);
        QFETCH(QString, preview);
        QCOMPARE(NotesListModel::preview(body), preview);
    }

    void theSearchReadsTitleAndBodyButNotTheProject() {
        project(90, QStringLiteral("Bakery"), ProjectStatus::active);
        NoteItem a =
            note(1, QStringLiteral("Call"), false, 0, QStringLiteral("ask about the logo"));
        a.projectUuid = uuidOf(90);
        notesRepoProvider().save(a);
        notesRepoProvider().save(note(2, QStringLiteral("Ideas"), false, 1, QStringLiteral("")));
        NotesPresenter presenter;

        // The case differs from the stored text and the words come in the other order, so each
        // word has to be looked for by itself.
        presenter.setQuery(QStringLiteral("LOGO ask"));
        QCOMPARE(titlesOf(*presenter.notes()), QStringList{"Call"});
        QCOMPARE(presenter.state(), NotesPresenter::List);

        // The linked project's title is the one place where this word stands, so a hit would mean
        // that the search reads it. The state is NoMatch and not Empty because notes exist and the
        // query hides them.
        presenter.setQuery(QStringLiteral("bakery"));
        QCOMPARE(presenter.notes()->count(), 0);
        QCOMPARE(presenter.state(), NotesPresenter::NoMatch);

        presenter.clearQuery();
        QCOMPARE(presenter.notes()->count(), 2);
    }

    void persianTextIsFoundWhateverItsLetterForms() {
        // The body is stored with Arabic yeh and Persian digits, while the query below has Persian
        // yeh and Latin digits. They meet only if stored text and query are folded to the same
        // letters and digits.
        notesRepoProvider().save(
            note(1, QStringLiteral("جلسه"), false, 0, QStringLiteral("قيمت نهايي ۱۲۰")));
        NotesPresenter presenter;
        presenter.setQuery(QStringLiteral("قیمت 120"));
        QCOMPARE(presenter.notes()->count(), 1);
    }

    void theQueryFindsTheseNotes_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        // The order with no query: the pinned note first, then the others from 1 to 7 days old.
        // The expected lists of more than one title below keep this order. Dated stands for the
        // untitled note, whose card shows a date.
        const QStringList all{u"سفر İstanbul"_qs, u"Call Ali"_qs, u"جلسه"_qs,   u"Invoice 120"_qs,
                              u"Dated"_qs,        u"مدرسة"_qs,    u"😀 party"_qs};
        QTest::newRow("empty query") << QString() << all;
        // U+200C, the zero width non-joiner, separates words just as the blank and the comma do.
        // Nothing is left to look for, so the list stays whole.
        QTest::newRow("blanks and commas only") << u" , \u200C "_qs << all;
        QTest::newRow("two words") << u"ask logo"_qs << QStringList{u"Call Ali"_qs};
        QTest::newRow("two words in either order") << u"logo ask"_qs << QStringList{u"Call Ali"_qs};
        QTest::newRow("one word of the title, one of the body")
            << u"ali website"_qs << QStringList{u"Call Ali"_qs};
        QTest::newRow("a word only in the title")
            << u"invoice"_qs << QStringList{u"Invoice 120"_qs};
        QTest::newRow("inside a word") << u"ebsi"_qs << QStringList{u"Call Ali"_qs};
        // The body holds these two words side by side with a blank between them. Joining the words
        // of a text without a separator would make this query match.
        QTest::newRow("a token never spans two words") << u"thelogo"_qs << QStringList();
        QTest::newRow("nor title and body") << u"alisk"_qs << QStringList();
        // One of the words is in the Call Ali note and the other in none, so a note has to hold
        // every word of the query to be shown.
        QTest::newRow("a word missing") << u"ask budget"_qs << QStringList();
        QTest::newRow("the same word twice") << u"logo LOGO"_qs << QStringList{u"Call Ali"_qs};
        QTest::newRow("case") << u"CALL ali"_qs << QStringList{u"Call Ali"_qs};
        // Full Unicode lowercasing turns the dotted capital into i and a combining dot. Left in
        // the search text, that dot would keep the plain spelling from matching.
        QTest::newRow("dotted capital I") << u"istanbul"_qs << QStringList{u"سفر İstanbul"_qs};
        QTest::newRow("Arabic yeh finds Persian yeh")
            << u"\u0645\u0634\u062A\u0631\u064A"_qs << QStringList{u"Invoice 120"_qs};
        QTest::newRow("Persian yeh finds Arabic yeh")
            << u"قیمت نهایی"_qs << QStringList{u"جلسه"_qs};
        QTest::newRow("Arabic kaf finds Persian kaf")
            << u"\u0643\u0627\u0641\u0647"_qs << QStringList{u"Invoice 120"_qs};
        QTest::newRow("heh finds teh marbuta") << u"مدرسه"_qs << QStringList{u"مدرسة"_qs};
        QTest::newRow("bare alef finds alef with hamza") << u"احمد"_qs << QStringList{u"مدرسة"_qs};
        // 120 is also in 1,200.
        const QStringList digits{u"سفر İstanbul"_qs, u"جلسه"_qs, u"Invoice 120"_qs};
        QTest::newRow("Latin digits find Persian ones") << u"120"_qs << digits;
        QTest::newRow("Persian digits find Latin ones") << u"۱۲۰"_qs << digits;
        QTest::newRow("Arabic-Indic digits") << u"١٢٠"_qs << digits;
        // A comma between digits is dropped, so 1,200 is searched as 1200. A comma standing alone
        // in a query, as in the blanks row, just separates words.
        QTest::newRow("thousands separator dropped")
            << u"1200"_qs << QStringList{u"سفر İstanbul"_qs};
        // The query breaks into two words at the joiner, and both are found in the body, where the
        // same joiner stands between them.
        QTest::newRow("a joiner splits the query")
            << u"وب\u200Cسایت"_qs << QStringList{u"Dated"_qs};
        // Written as one word it finds nothing, because the body keeps its break at the joiner. A
        // text with the joiner simply removed would match here and fail this row.
        QTest::newRow("without the joiner is one word") << u"وبسایت"_qs << QStringList();
        QTest::newRow("a pair kept whole") << u"😀"_qs << QStringList{u"😀 party"_qs};
        QTest::newRow("a word of the last line") << u"cake"_qs << QStringList{u"😀 party"_qs};
        // Folding stops at accents: plain e does not find é, while the next row shows that a
        // capital É still finds the small one.
        QTest::newRow("accents are not folded") << u"cafe"_qs << QStringList();
        QTest::newRow("accented") << u"CAFÉ"_qs << QStringList{u"😀 party"_qs};
        QTest::newRow("nothing") << u"zzz"_qs << QStringList();
    }
    // What a query finds and in what order, whether the screen searches
    // afresh, after another query, or after its search texts were made ahead.
    void theQueryFindsTheseNotes() {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        notesRepoProvider().save(
            note(1, u"Call Ali"_qs, false, 1, u"ask about the LOGO and the website"_qs));
        notesRepoProvider().save(note(2, u"جلسه"_qs, false, 2, u"قيمت نهايي ۱۲۰ تومان"_qs));
        notesRepoProvider().save(note(3, u"Invoice 120"_qs, false, 3, u"مشتری کافه"_qs));
        // No title: the card shows the date, but only the body is searched.
        NoteItem dated = note(4, QString(), false, 4, u"طراحی صفحه\nاصلی وب\u200Cسایت"_qs);
        notesRepoProvider().save(dated);
        notesRepoProvider().save(note(5, u"سفر İstanbul"_qs, true, 9, u"1,200 km"_qs));
        notesRepoProvider().save(note(6, u"مدرسة"_qs, false, 6, u"أحمد"_qs));
        notesRepoProvider().save(note(7, u"😀 party"_qs, false, 7, u"line\n\nCafé\ncake"_qs));
        // The untitled note's card reads as a formatted date. Swapping that text for Dated lets
        // the data rows name the note without repeating the date format.
        const auto found = [&dated](const NotesListModel& model) {
            QStringList out = titlesOf(model);
            out.replaceInStrings(NotesListModel::cardTitle(dated), u"Dated"_qs);
            return out;
        };

        NotesPresenter fresh;
        fresh.setQuery(query);
        QCOMPARE(found(*fresh.notes()), titles);

        NotesPresenter typed;
        // An earlier query leaves a narrowed list and search texts already made, and the query
        // under test has to give the full answer from there too.
        typed.setQuery(u"a"_qs);
        typed.setQuery(query);
        QCOMPARE(found(*typed.notes()), titles);

        NotesPresenter ahead;
        // Runs the waiting work at once instead of between frames, so the texts are ready before
        // the first query is set.
        AheadWork::instance().finish();
        QVERIFY(ahead.notes()->searchPrepared());
        ahead.setQuery(query);
        QCOMPARE(found(*ahead.notes()), titles);
        QCOMPARE(ahead.state(), titles.isEmpty() ? NotesPresenter::NoMatch : NotesPresenter::List);
    }

    // Queries typed one after another over the same notes, a save in
    // between and another language: the list is what a screen made afresh
    // for the same query shows, in the same order.
    void queriesInTurnShowWhatAFreshScreenShows() {
        notesRepoProvider().save(
            note(1, QStringLiteral("Call"), false, 2, QStringLiteral("ask logo")));
        notesRepoProvider().save(note(2, QString(), true, 5, QStringLiteral("logo colours")));
        notesRepoProvider().save(note(3, QStringLiteral("Ideas"), false, 1, QStringLiteral("ask")));
        notesRepoProvider().save(
            note(4, QStringLiteral("Same day"), false, 1, QStringLiteral("ask")));
        NotesPresenter presenter;
        // Returns a result instead of using QCOMPARE inside, because that macro returns from the
        // function it stands in: it would leave just the lambda, and the test would go on. The
        // caller's QVERIFY ends the test itself.
        const auto sameAsFresh = [&presenter](const QString& query) {
            presenter.setQuery(query);
            NotesPresenter fresh;
            fresh.setQuery(query);
            if (titlesOf(*presenter.notes()) != titlesOf(*fresh.notes())) {
                qWarning() << titlesOf(*presenter.notes()) << "against" << titlesOf(*fresh.notes());
                return false;
            }
            return true;
        };
        // The sequence narrows, clears, switches to another word, empties the list and then brings
        // notes back. A list that filtered the previous result instead of the whole set would lose
        // notes at the steps that widen.
        for (const char *query : {"logo", "ask logo", "", "ask", "nothing", "ask", "logo"})
            QVERIFY2(sameAsFresh(QString::fromUtf8(query)), query);
        // The last query is logo, which at this point stands in notes 1 and 2.
        QCOMPARE(presenter.notes()->count(), 2);

        // Note 3 did not match logo until this save, so it has to enter the filtered list without
        // the query being set again. Dated today, it comes before note 1, which is two days old.
        notesRepoProvider().save(
            note(3, QStringLiteral("Ideas"), false, 0, QStringLiteral("logo")));
        // After the pinned note, the note saved now.
        QCOMPARE(titlesOf(*presenter.notes()).value(1), QStringLiteral("Ideas"));
        QVERIFY(sameAsFresh(QStringLiteral("logo")));
        QVERIFY(sameAsFresh(QStringLiteral("ask")));

        // The untitled note shows a date as its title, and that text can change with the language
        // while the query stays in force.
        localizationProvider().setLanguage(QStringLiteral("fa"));
        QVERIFY(sameAsFresh(QStringLiteral("logo")));
        QVERIFY(sameAsFresh(QString()));
    }

    void searchTextsMadeAheadFollowEveryChange_data() {
        QTest::addColumn<NoteChange>("change");
        // halfway: the change comes after only part of the texts were made ahead.
        QTest::addColumn<bool>("halfway");
        const std::pair<const char *, NoteChange> changes[] = {
            {"nothing changed", NoteChange::none}, {"note edited", NoteChange::edited},
            {"note added", NoteChange::added},     {"another language", NoteChange::language},
            {"note removed", NoteChange::removed}, {"sync pull", NoteChange::syncPull}};
        // Each change gets two rows, because it can reach the model with its search texts complete
        // or with some still to be made.
        for (const auto& [name, change] : changes) {
            QTest::addRow("%s, all made", name) << change << false;
            QTest::addRow("%s, halfway", name) << change << true;
        }
    }
    // The search texts the screen makes ahead of its first search, between
    // frames, find what a screen made afresh finds after each change.
    void searchTextsMadeAheadFollowEveryChange() {
        QFETCH(NoteChange, change);
        QFETCH(bool, halfway);
        // The number is also the age in days and note 3 is pinned, so the list starts out as 3, 1,
        // 2, 4, 5, 6.
        for (int n = 1; n <= 6; ++n) {
            notesRepoProvider().save(note(n, QStringLiteral("Meeting %1").arg(n), n == 3, n,
                                          QStringLiteral("ask about logo %1").arg(n)));
        }
        NotesPresenter presenter;
        NotesListModel& model = *presenter.notes();
        // Without a query the screen leaves the texts to the work ahead.
        QVERIFY(!model.searchPrepared());
        // The waiting work is looked up by the presenter it belongs to.
        QVERIFY(AheadWork::instance().pending(&presenter));
        if (halfway) {
            // A deadline of 0 has already passed, so the call stops early. Its result of true says
            // that there are still texts to make.
            QVERIFY(model.prepareSearch(QDeadlineTimer(0)));
        } else {
            AheadWork::instance().finish();
            QVERIFY(model.searchPrepared());
        }

        switch (change) {
            case NoteChange::none:
                break;
            case NoteChange::edited:
                // The new title and body share no word with the old ones, so a search text left
                // over from before would show up both as a false hit and as a miss.
                notesRepoProvider().save(
                    note(2, QStringLiteral("Budget"), false, 0, QStringLiteral("colours")));
                break;
            case NoteChange::added:
                notesRepoProvider().save(
                    note(9, QStringLiteral("Budget"), false, 0, QStringLiteral("colours")));
                break;
            case NoteChange::language:
                localizationProvider().setLanguage(QStringLiteral("fa"));
                break;
            case NoteChange::removed:
                notesRepoProvider().remove(uuidOf(2));
                break;
            case NoteChange::syncPull: {
                const NoteItem pulled =
                    note(2, QStringLiteral("Budget"), false, 0, QStringLiteral("colours"));
                // The pulled record goes in as a stored map through applyStored(), not through
                // save(). The model has to notice this route as well and end up where the edited
                // case does.
                notesRepoProvider().applyStored(
                    {StoredRecord{pulled.uuid, pulled.toMap(), 1, false, false, false}});
                break;
            }
        }
        // Whatever the change threw away or added has to be made again by the same waiting work,
        // so after this the texts are complete whether the change came halfway or not.
        AheadWork::instance().finish();
        QVERIFY(model.searchPrepared());

        // The first two queries pull in opposite directions. Once note 2 is rewritten, meeting 2
        // has to lose it and budget has to gain it; with nothing changed it is the other way
        // round.
        for (const char *query : {"meeting 2", "budget", "colours", "logo", "ask 5", "meeting"}) {
            presenter.setQuery(QString::fromUtf8(query));
            NotesPresenter fresh;
            fresh.setQuery(QString::fromUtf8(query));
            QCOMPARE(titlesOf(model), titlesOf(*fresh.notes()));
        }
        presenter.setQuery(QStringLiteral("logo"));
        // At most one of the six notes loses the word logo, by being edited, pulled or removed, so
        // five is the least possible count. Without this check two equally empty lists would pass
        // the comparisons above.
        QVERIFY(model.count() >= 5);
    }

    void everyRowIsAFreshScreensAfterEachChange_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("change");
        // A name's position is the number the test switches on, so the order here is tied to the
        // cases there. Position 6, the same list again, has no case of its own and falls to the
        // default branch.
        const char *const changes[] = {"top note edited in place",
                                       "note edited and moved",
                                       "note pinned",
                                       "note removed",
                                       "sync pull",
                                       "another language",
                                       "same list again",
                                       "two notes saved at once"};
        for (const QString& query : {QString(), QStringLiteral("logo")}) {
            for (int change = 0; change < int(std::size(changes)); ++change)
                QTest::addRow("%s, query '%s'", changes[change], qPrintable(query))
                    << query << change;
        }
    }
    // The rows the list keeps and tells only in part after a change are, role
    // by role, those a screen made afresh shows; a note saved where it stood
    // is one row's change and nothing else.
    void everyRowIsAFreshScreensAfterEachChange() {
        QFETCH(QString, query);
        QFETCH(int, change);
        // With the number as age and note 4 pinned, the list starts as 4, 1, 2, 3, 5, 6, 7, 8.
        // Each body contains logo, so both queries begin with all eight rows.
        for (int n = 1; n <= 8; ++n) {
            notesRepoProvider().save(note(n, QStringLiteral("Note %1").arg(n), n == 4, n,
                                          QStringLiteral("logo line %1\nmore").arg(n)));
        }
        // Read here so that case 5 can pick the other language and the last line can put this one
        // back.
        const QString language = localizationProvider().language();
        NotesPresenter presenter;
        presenter.setQuery(query);
        // Stays attached while the change runs and turns model signals that do not fit the rows
        // into test failures.
        QAbstractItemModelTester tester(presenter.notes(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changes(presenter.notes(), &QAbstractItemModel::dataChanged);
        QSignalSpy moves(presenter.notes(), &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(presenter.notes(), &QAbstractItemModel::modelReset);
        switch (change) {
            case 0:
                // Note 1 is the latest unpinned one and stays where it is,
                // after the pinned note 4.
                notesRepoProvider().save(note(1, QStringLiteral("Note 1 again"), false, 0,
                                              QStringLiteral("logo, new words")));
                break;
            case 1:
                // Note 6 goes from six days old to today, so it leaves its place for row 1, right
                // below the pinned note 4.
                notesRepoProvider().save(note(6, QStringLiteral("Note 6 again"), false, 0,
                                              QStringLiteral("logo moved")));
                break;
            case 2:
                // Title, body and age are those already stored and only the pin differs. The note
                // joins note 4 at the top but stays below it, being seven days old against four.
                notesRepoProvider().save(note(7, QStringLiteral("Note 7"), true, 7,
                                              QStringLiteral("logo line 7\nmore")));
                break;
            case 3:
                notesRepoProvider().remove(uuidOf(3));
                break;
            case 4: {
                // Without a query this note moves up to row 1. With logo set its new body no
                // longer matches, so the same pull has to take the row out instead.
                const NoteItem pulled =
                    note(5, QStringLiteral("Pulled"), false, 0, QStringLiteral("no match here"));
                notesRepoProvider().applyStored(
                    {StoredRecord{pulled.uuid, pulled.toMap(), 1, false, false, false}});
                break;
            }
            case 5:
                localizationProvider().setLanguage(language == u"fa" ? QStringLiteral("en")
                                                                     : QStringLiteral("fa"));
                break;
            case 7:
                // One moves to the top, the other to the pinned notes.
                notesRepoProvider().saveAll(
                    {note(8, QStringLiteral("Note 8 again"), false, 0, QStringLiteral("logo")),
                     note(2, QStringLiteral("Note 2"), true, 2, QStringLiteral("logo line 2"))});
                break;
            default:
                // Announces a change although no note differs. The model has to compare its rows
                // and stay silent, which the signal counts below check for this case.
                emit notesRepoProvider().itemsChanged();
        }
        // Built after the change, this presenter has no earlier rows to reuse, so its rows serve
        // as the expected result.
        NotesPresenter fresh;
        fresh.setQuery(query);
        QCOMPARE(rowsOf(*presenter.notes()), rowsOf(*fresh.notes()));
        if (change == 0) {
            QCOMPARE(changes.count(), 1);
            // Row 0 is the pinned note 4, which puts the edited note 1 in row 1.
            QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
            QCOMPARE(moves.count(), 0);
        }
        if (change == 6) QCOMPARE(changes.count() + moves.count() + resets.count(), 0);
        localizationProvider().setLanguage(language);
    }

    void aSavedNoteIsOneRowsChange() {
        // The ages rise with the numbers, so the starting order is n1 to n5.
        for (int n = 1; n <= 5; ++n)
            notesRepoProvider().save(note(n, QStringLiteral("n%1").arg(n), false, n));
        NotesPresenter presenter;
        QAbstractItemModelTester tester(presenter.notes(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(presenter.notes(), &QAbstractItemModel::modelReset);
        QSignalSpy moves(presenter.notes(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(presenter.notes(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(presenter.notes(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(presenter.notes(), &QAbstractItemModel::rowsRemoved);

        // The oldest note saved now moves to the top.
        NoteItem changed = note(5, QStringLiteral("n5 again"), false, 0);
        notesRepoProvider().save(changed);
        QCOMPARE(titlesOf(*presenter.notes()), (QStringList{"n5 again", "n1", "n2", "n3", "n4"}));
        // The row is carried to the top and then refreshed, not taken out and put in anew. The
        // insert and remove spies are never cleared, so their totals of 1 further down also show
        // that this save caused neither.
        QCOMPARE(moves.count(), 1);
        QCOMPARE(changes.count(), 1);

        notesRepoProvider().remove(uuidOf(2));
        QCOMPARE(removes.count(), 1);
        // Ten days old, this is the oldest note in the list, yet its pin puts it in row 0.
        notesRepoProvider().save(note(9, QStringLiteral("new"), true, 10));
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(presenter.notes()->value(0, QStringLiteral("title")).toString(),
                 QStringLiteral("new"));
        // Holds for the whole run of edit, removal and addition. A reset would make a view drop
        // its rows and its place in the list.
        QCOMPARE(resets.count(), 0);
    }

    void theCardShowsTheDateWhenTheTitleIsEmpty() {
        NoteItem n = note(1, QString(), true, 0, QStringLiteral("body only"));
        notesRepoProvider().save(n);
        NotesPresenter presenter;
        QCOMPARE(presenter.notes()->value(0, QStringLiteral("title")).toString(),
                 Formats::date(n.updatedAt));
        QCOMPARE(presenter.notes()->value(0, QStringLiteral("dateText")).toString(),
                 Formats::shortDate(n.updatedAt));
        QCOMPARE(presenter.notes()->value(0, QStringLiteral("pinned")).toBool(), true);
    }

    void theStateFollowsTheList() {
        NotesPresenter presenter;
        QSignalSpy state(&presenter, &NotesPresenter::stateChanged);
        QCOMPARE(presenter.state(), NotesPresenter::Empty);
        notesRepoProvider().save(note(1, QStringLiteral("a"), false, 0));
        QCOMPARE(presenter.state(), NotesPresenter::List);
        notesRepoProvider().save(note(2, QStringLiteral("b"), false, 0));
        // The second note leaves the state at List, so the step from Empty to List is the one
        // change announced so far.
        QCOMPARE(state.count(), 1);
        presenter.setQuery(QStringLiteral("zzz"));
        QCOMPARE(presenter.state(), NotesPresenter::NoMatch);
        // Cleared before the notes are removed, so that the Empty checked below comes from having
        // no notes and not from a filter.
        presenter.clearQuery();
        notesRepoProvider().remove(uuidOf(1));
        notesRepoProvider().remove(uuidOf(2));
        QCOMPARE(presenter.state(), NotesPresenter::Empty);
    }

    void theEditorSavesWhatItAccepts_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("storedBody");
        // In the rows that are not stored the last two columns are never read, because the test
        // returns before it reaches them.
        QTest::newRow("both empty") << ""
                                    << "" << false << ""
                                    << "";
        QTest::newRow("blanks only") << "  \t"
                                     << " \n " << false << ""
                                     << "";
        QTest::newRow("body without title") << ""
                                            << "just text" << true << ""
                                            << "just text";
        QTest::newRow("title without body") << "Idea"
                                            << "" << true << "Idea"
                                            << "";
        // Trimming takes blanks and line breaks off both ends and leaves the break between the two
        // lines alone.
        QTest::newRow("trimmed") << "  Idea \n"
                                 << "\n  line one\nline two  \n"
                                 << true << "Idea"
                                 << "line one\nline two";
    }
    void theEditorSavesWhatItAccepts() {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, stored);
        QFETCH(QString, storedTitle);
        QFETCH(QString, storedBody);
        NoteFormController editor;
        QSignalSpy saved(&editor, &NoteFormController::saved);
        QSignalSpy failed(&editor, &NoteFormController::failed);
        editor.setTitle(title);
        editor.setBody(body);

        QCOMPARE(editor.save(), stored);

        // An attempt ends in one signal, either saved or failed, and it agrees with what save()
        // returned.
        QCOMPARE(failed.count(), stored ? 0 : 1);
        if (!stored) {
            QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("validation.note_empty"));
            QCOMPARE(notesRepoProvider().count(), 0);
            QCOMPARE(saved.count(), 0);
            // The form is free again after a refusal, so the user can add some text and save once
            // more.
            QVERIFY(!editor.busy());
            return;
        }
        QCOMPARE(saved.count(), 1);
        // The editor knows its uuid itself, so the stored note can be looked up without a result
        // from save().
        const auto n = notesRepoProvider().byUuid(editor.uuid());
        QVERIFY(n);
        QCOMPARE(n->title, storedTitle);
        QCOMPARE(n->body, storedBody);
        QCOMPARE(n->updatedAt, kNow);
        QCOMPARE(n->pinned, false);
        QCOMPARE(n->projectUuid, std::nullopt);
        QVERIFY(LocalStore::isSyncableUuid(n->uuid));
    }

    void aSecondSaveOfANewNoteRewritesTheSameNote() {
        NoteFormController editor;
        QVERIFY(editor.isNew());
        editor.setTitle(QStringLiteral("Once"));
        QVERIFY(editor.save());
        // After a success the editor stays busy, and that is what turns the next save away. A
        // refused or failed save clears the flag again.
        QVERIFY(editor.busy());
        // The second tap while the sheet closes is ignored.
        QVERIFY(!editor.save());
        QCOMPARE(notesRepoProvider().count(), 1);

        // Even past the busy flag, the uuid fixed at opening keeps it one note.
        NoteFormController again;
        again.setTitle(QStringLiteral("Twice"));
        // Taken before the save and compared after it: saving must not give the note another uuid.
        // This is a second editor with a note of its own, so the total rises from 1 to 2.
        const QString uuid = again.uuid();
        QVERIFY(again.save());
        QCOMPARE(again.uuid(), uuid);
        QCOMPARE(notesRepoProvider().count(), 2);
    }

    void aFailingWriteKeepsTheSheetWithItsTexts() {
        NoteFormController editor;
        QSignalSpy saved(&editor, &NoteFormController::saved);
        QSignalSpy failed(&editor, &NoteFormController::failed);
        editor.setTitle(QStringLiteral("Keep me"));
        editor.setBody(QStringLiteral("and me"));
        // With the store closed the write itself fails, so the test goes through the editor's real
        // error path and not through its check for empty notes.
        m_env->store.close();
        // Has to be set before the save: QTest matches the message when it is written, and a
        // message that was announced but never came fails the test.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^note save failed: ")));

        QVERIFY(!editor.save());

        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.error_failed"));
        QCOMPARE(saved.count(), 0);
        QVERIFY(!editor.busy());
        QCOMPARE(editor.title(), QStringLiteral("Keep me"));
        QCOMPARE(editor.body(), QStringLiteral("and me"));
        // The same editor saves after the store is open again, with no text entered anew. A count
        // of 1 shows that the failed attempt left no note behind.
        m_env->store.open();
        QVERIFY(editor.save());
        QCOMPARE(notesRepoProvider().count(), 1);
    }

    void anEditedNoteKeepsItsUuidAndMovesToTheTop() {
        notesRepoProvider().save(note(1, QStringLiteral("old"), false, 30, QStringLiteral("b")));
        notesRepoProvider().save(note(2, QStringLiteral("newer"), false, 2));
        NoteFormController editor;
        editor.setExisting(uuidOf(1));
        QVERIFY(!editor.isNew());
        QCOMPARE(editor.title(), QStringLiteral("old"));
        QCOMPARE(editor.body(), QStringLiteral("b"));
        // A second setExisting does not refill what the user typed.
        editor.setTitle(QStringLiteral("typed"));
        editor.setExisting(uuidOf(2));
        QCOMPARE(editor.uuid(), uuidOf(1));

        // The title goes back to what was stored, so the time is all that this save changes. That
        // is enough to lift the note from 30 days old to the top, above the one of two days.
        editor.setTitle(QStringLiteral("old"));
        QVERIFY(editor.save());
        NotesPresenter presenter;
        QCOMPARE(titlesOf(*presenter.notes()), (QStringList{"old", "newer"}));
        QCOMPARE(notesRepoProvider().count(), 2);
    }

    void theProjectOptionsKeepALinkedFinishedProject() {
        project(1, QStringLiteral("Lead"), ProjectStatus::lead);
        project(2, QStringLiteral("Done"), ProjectStatus::done);
        project(3, QStringLiteral("Active"), ProjectStatus::active);
        project(4, QStringLiteral("Canceled"), ProjectStatus::canceled);
        project(5, QStringLiteral("Review"), ProjectStatus::review);
        NoteItem linked = note(10, QStringLiteral("n"), false, 0);
        linked.projectUuid = uuidOf(4);
        notesRepoProvider().save(linked);

        NoteFormController fresh;
        // A new note is offered the lead, active and review projects. The done and canceled ones
        // are left out.
        QCOMPARE(optionLabels(fresh),
                 (QStringList{FormEnv::text("tasks.no_project"), "Lead", "Active", "Review"}));
        QVERIFY(fresh.projectUuid().isNull());

        NoteFormController editor;
        editor.setExisting(linked.uuid);
        // The canceled project this note is linked to comes last, so that the current choice still
        // has an entry to show. The done project is finished too but not linked, and stays out.
        QCOMPARE(optionLabels(editor), (QStringList{FormEnv::text("tasks.no_project"), "Lead",
                                                    "Active", "Review", "Canceled"}));
        QCOMPARE(editor.projectUuid().toString(), uuidOf(4));

        // Choosing none and saving removes the link.
        editor.setProjectUuid(QVariant::fromValue(nullptr));
        QVERIFY(editor.save());
        QCOMPARE(notesRepoProvider().byUuid(linked.uuid)->projectUuid, std::nullopt);
    }

    void aNoteOfAGoneProjectOpensWithNoProject() {
        NoteItem linked = note(10, QStringLiteral("n"), true, 0);
        // No project with this number is stored, so the link leads nowhere.
        linked.projectUuid = uuidOf(77);
        notesRepoProvider().save(linked);
        NoteFormController editor;
        QSignalSpy project(&editor, &NoteFormController::projectUuidChanged);
        editor.setExisting(linked.uuid);
        QVERIFY(editor.projectUuid().isNull());
        // The option for no project is the one that remains, since nothing can be listed for the
        // missing one.
        QCOMPARE(editor.projectOptions().size(), 1);
        QVERIFY(editor.pinned());
        // Saving without touching anything drops the dead link for good, while the pin read from
        // the stored note is kept.
        QVERIFY(editor.save());
        QCOMPARE(notesRepoProvider().byUuid(linked.uuid)->projectUuid, std::nullopt);
        QCOMPARE(notesRepoProvider().byUuid(linked.uuid)->pinned, true);
    }

    void theBodyHoldsAtMostTenThousandUnits() {
        NoteFormController editor;
        // Text over the limit is cut, not refused: of 10,050 units the first 10,000 stay.
        editor.setBody(QString(10050, u'a'));
        QCOMPARE(editor.body().size(), 10000);
    }

    void undoBringsBackTheSameNote() {
        // Pinned, twelve days old, with a body and a project link, so the comparison after the
        // undo has more than default values to check.
        NoteItem n = note(3, QStringLiteral("keep"), true, 12, QStringLiteral("body"));
        n.projectUuid = uuidOf(40);
        notesRepoProvider().save(n);
        NotesPresenter presenter;
        QAbstractItemModelTester tester(presenter.notes(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(presenter.notes(), &QAbstractItemModel::modelReset);

        Cascades cascades;
        cascades.removeRecord(m_env->page, QStringLiteral("notes"), n.uuid);
        QCOMPARE(notesRepoProvider().count(), 0);
        QCOMPARE(presenter.state(), NotesPresenter::Empty);
        QCOMPARE(m_env->toastSinceMark(), FormEnv::text("common.deleted"));

        // Triggers the action of the toast now on show, which for a deletion is the undo.
        snackHostProvider().activateAction(snackHostProvider().toastId());
        const auto back = notesRepoProvider().byUuid(n.uuid);
        QVERIFY(back);
        QCOMPARE(*back, n);
        QCOMPARE(presenter.notes()->count(), 1);
        // Removal and return both reach the open list as row changes, without a reset.
        QCOMPARE(resets.count(), 0);
    }

    void deletingAProjectTakesItsNotesAndUndoReturnsThem() {
        project(1, QStringLiteral("Site"), ProjectStatus::active);
        NoteItem n = note(3, QStringLiteral("brief"), false, 4);
        n.projectUuid = uuidOf(1);
        notesRepoProvider().save(n);
        // This note has no project, so it has to stay when the project goes.
        notesRepoProvider().save(note(4, QStringLiteral("free"), false, 1));
        NotesPresenter presenter;

        Cascades cascades;
        cascades.deleteProject(m_env->page, uuidOf(1));
        // The deletion and the undo may finish after their calls return, so the titles are polled
        // in both places.
        QTRY_COMPARE(titlesOf(*presenter.notes()), QStringList{"free"});
        snackHostProvider().activateAction(snackHostProvider().toastId());
        QTRY_COMPARE(titlesOf(*presenter.notes()), (QStringList{"free", "brief"}));
        // The undo writes the note back with its old time and does not stamp it as a new edit.
        // Still four days old, brief therefore returns below free, which is one day old.
        QCOMPARE(notesRepoProvider().byUuid(n.uuid)->updatedAt, n.updatedAt);
    }

  private:
    // Tests reach through this for the page that deletions run on, for the toast texts, and for
    // the store that one of them closes and opens again.
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestNotes)

}  // namespace tst_notes
#include "tst_notes.moc"
