// The notes page in the running app, in fa and en: writing a note in the
// sheet, and a card swiped away (kept on "no", deleted on "yes", undone).
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/widgets/popup_registry.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_notes_views {

namespace {

// Acts on the notes page with simulated clicks, keys and drags, then checks the outcome both on
// screen and in the notes repository. Tests enter through openNotes, which sets the language,
// signs in, stores a note if asked to, and mounts the page. The wish for a note is passed in the
// member givenNoteBeforeMount: it has to be set before openNotes, which clears it again. The fixed
// uuid ties the stored note to its card, whose object name ends in it.
const QString kNote = QStringLiteral("33333333-3333-4333-8333-000000000001");

void givenNote(const QString& title) {
    NoteItem n;
    n.uuid = kNote;
    n.title = title;
    // Two lines in Latin script, which the alignment test relies on under fa.
    n.body = QStringLiteral("first line\nsecond line");
    n.updatedAt = QDateTime::currentDateTime().addDays(-3);
    notesRepoProvider().save(n);
}

}  // namespace

class TestNotesViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void cleanup() { tearDownView(); }

    // Shared by the other data functions. QTest does not run slots ending in _data as tests, so
    // this one needs no test of its own.
    void languages_data() { languageRows(); }

    void aNewNoteIsWrittenInTheSheet_data() { languages_data(); }
    void aNewNoteIsWrittenInTheSheet() {
        QFETCH(QString, language);
        openNotes(language);
        QTRY_VERIFY(item("notesEmpty"));
        QVERIFY(!item("notesSearch"));

        clickItem(m_window, item("notesFab"));
        QTRY_VERIFY(item("noteEditorSheet"));
        QQuickItem *title = item("noteTitleField");
        // typeText sends its keys to the window, so the title has to hold the focus first.
        QTRY_VERIFY(title->hasActiveFocus());
        typeText(m_window, QStringLiteral("Call Sara"));
        clickItem(m_window, item("notePinButton"));
        clickItem(m_window, item("noteSaveButton"));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);

        QCOMPARE(notesRepoProvider().count(), 1);
        // front() is valid only because the count was just checked to be 1.
        const NoteItem saved = notesRepoProvider().items().front();
        QCOMPARE(saved.title, QStringLiteral("Call Sara"));
        QVERIFY(saved.pinned);
        // The uuid was not known beforehand, so the card's name is built from the note that was
        // saved.
        QTRY_VERIFY(item("note-" + saved.uuid));
        QVERIFY(item("notesSearch"));
        QVERIFY(item("notePin"));
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    void aSwipedCardAsksAndDeletesWithUndo_data() { languages_data(); }
    void aSwipedCardAsksAndDeletesWithUndo() {
        QFETCH(QString, language);
        givenNoteBeforeMount = true;
        openNotes(language);
        QTRY_VERIFY(item("note-" + kNote));

        swipeEndToStart();
        QTRY_VERIFY(item("confirmCancel"));
        clickItem(m_window, item("confirmCancel"));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        // Refusing must leave the note in the repository, not just its card on the page.
        QVERIFY(notesRepoProvider().byUuid(kNote));
        // Position 0 means that the card is fully closed again. The second swipe has to start from
        // there.
        QObject *swipe = item("note-" + kNote)->property("swipe").value<QObject *>();
        QTRY_COMPARE(swipe->property("position").toReal(), 0.0);
        QTest::qWait(300);

        swipeEndToStart();
        QTRY_VERIFY(item("confirmAccept"));
        clickItem(m_window, item("confirmAccept"));
        QTRY_VERIFY(!notesRepoProvider().byUuid(kNote));
        // The last note gone: the empty state, and no search box.
        QTRY_VERIFY(item("notesEmpty"));
        QVERIFY(showsText(m_window->contentItem(), Localization::text("notes.empty")));
        QVERIFY(!item("notesSearch"));

        QTRY_VERIFY(item("snackAction"));
        clickItem(m_window, item("snackAction"));
        QTRY_VERIFY(item("note-" + kNote));
        // Undo brings the note back under its old uuid and with its old title, so it is the same
        // record and not a copy.
        QCOMPARE(notesRepoProvider().byUuid(kNote)->title, QStringLiteral("Plan"));
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    void aSearchWithoutMatchOffersToClear() {
        givenNoteBeforeMount = true;
        openNotes(QStringLiteral("en"));
        QTRY_VERIFY(item("note-" + kNote));
        clickItem(m_window, item("searchInput"));
        typeText(m_window, QStringLiteral("zebra"));
        QTRY_VERIFY(item("notesNoMatch"));
        // Searched for inside the no-match view, so the button of another empty state cannot be
        // hit instead.
        clickItem(m_window, findVisible(item("notesNoMatch"), QStringLiteral("emptyAction")));
        QTRY_VERIFY(item("note-" + kNote));
        // The button has to empty the box as well, not only bring the card back.
        QCOMPARE(item("searchInput")->property("text").toString(), QString());
    }

    void aCardsTextStandsAtTheCardsStart_data() { languages_data(); }
    // A Latin title and body under fa too: the layout's direction decides, not the text's.
    void aCardsTextStandsAtTheCardsStart() {
        QFETCH(QString, language);
        givenNoteBeforeMount = true;
        openNotes(language);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = item("note-" + kNote)));
        // The effective alignment is the one after mirroring, so the start is the right edge under
        // fa and the left edge under en.
        const int start = int(rightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
        for (const char *name : {"noteTitle", "notePreview"}) {
            QQuickItem *text = findVisible(card, QString::fromLatin1(name));
            QVERIFY2(text, name);
            QCOMPARE(
                text->property("effectiveHorizontalAlignment").toInt() & Qt::AlignHorizontal_Mask,
                start);
        }
    }

  private:
    void openNotes(const QString& language) {
        useLanguage(language);
        givenSignedInApp();
        if (givenNoteBeforeMount) givenNote(QStringLiteral("Plan"));
        // Spent here, so the next test starts without a note unless it asks again.
        givenNoteBeforeMount = false;
        // Started before the page is mounted, so warnings from building it are caught too.
        collectWarnings();
        m_window = m_view->mountOnMorePage(QSize(900, 800), QStringLiteral("openNotes"),
                                           QStringLiteral("notesScreen"));
        QVERIFY(m_window);
    }
    // Leftwards under en, rightwards under fa.
    void swipeEndToStart() {
        QQuickItem *card = item("note-" + kNote);
        const bool rtl = rightToLeft();
        const qreal w = card->width();
        // Starts 30 pixels inside the end edge and covers nine tenths of the width. On a card 800
        // wide, en drags from 770 to 50 and fa from 30 to 750, measured from the card's left.
        const QPoint from =
            card->mapToScene(QPointF(rtl ? 30 : w - 30, card->height() / 2)).toPoint();
        const QPoint to = from + QPoint(int(rtl ? w * 0.9 : -w * 0.9), 0);
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        // Twelve moves about 16 ms apart, so that the drag is seen as a movement and not as a
        // jump. Multiplying before dividing makes the twelfth move land exactly on the target.
        for (int step = 1; step <= 12; ++step) {
            QTest::mouseMove(m_window, from + (to - from) * step / 12);
            QTest::qWait(16);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, to);
    }
    QStringList ourWarnings() {
        QStringList ours;
        for (const QString& line : m_warnings->takeAll()) {
            // Keeps only lines that contain "Note" with a capital N; other warnings do not fail
            // these tests.
            if (line.contains(QLatin1String("Note"))) ours.append(line);
        }
        return ours;
    }

    bool givenNoteBeforeMount = false;
};

KORVALT_TEST_MAIN(TestNotesViews)

}  // namespace tst_notes_views
#include "tst_notes_views.moc"
