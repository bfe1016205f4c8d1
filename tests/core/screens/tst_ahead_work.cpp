// Work done ahead between frames: in slices that let the app's other events
// through, never for an owner that is gone, not before the window's first
// frame, held while the user turns the wheel, and a failing step costs only
// its own work.
#include "core/screens/ahead_work.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace tst_ahead_work {

namespace {

// Work of `units` pieces, each of about `unitUs` microseconds, that stops at
// the deadline as a real step does.
struct Counted {
    // With the default of 0 the spin loop ends at once, so tests that only count calls cost no
    // time.
    int units = 0;
    int done = 0;
    int calls = 0;
    int unitUs = 0;
    // The step keeps a pointer to this object, so the object must outlive the posted work. It
    // returns true while units remain and false once they are done, which is how the queue learns
    // that the work is over.
    AheadWork::Step step() {
        return [this](const QDeadlineTimer& deadline) {
            ++calls;
            while (done < units) {
                // Spins rather than sleeps, so a unit keeps the thread busy as real work would.
                QElapsedTimer spin;
                spin.start();
                while (spin.nsecsElapsed() < qint64(unitUs) * 1000) {
                }
                ++done;
                // Checked after the unit, not before it: even a call whose deadline has already
                // passed finishes one unit, so the work moves on and cannot be called forever
                // without progress.
                if (deadline.hasExpired()) break;
            }
            return done < units;
        };
    }
};

}  // namespace

class TestAheadWork : public QObject {
    Q_OBJECT

  private slots:
    // The instance is shared by all the tests here, so each one has to leave it without a window
    // and without work. Otherwise a leftover step could run in the next test, with its Counted
    // already destroyed.
    void cleanup() {
        AheadWork::instance().follow(nullptr);
        AheadWork::instance().finish();
        QVERIFY(AheadWork::instance().idle());
    }

    void longWorkRunsInSlicesBetweenOtherEvents() {
        QObject owner;
        // 400 units of 200 us take at least 80 ms, long enough for a timer that is due at once to
        // fire in between.
        Counted work{.units = 400, .unitUs = 200};
        AheadWork::instance().post(&owner, work.step());
        QVERIFY(AheadWork::instance().pending(&owner));
        // A timer due at once fires while the work still runs.
        int doneWhenTimerFired = -1;
        // The start value of -1 tells "never fired" apart from "fired before the first unit",
        // which would be 0.
        QTimer::singleShot(0, this, [&] { doneWhenTimerFired = work.done; });
        QTRY_VERIFY(!AheadWork::instance().pending(&owner));
        QCOMPARE(work.done, work.units);
        QVERIFY(doneWhenTimerFired >= 0);
        QVERIFY(doneWhenTimerFired < work.units);
        QVERIFY(work.calls > 1);
    }

    void twoOwnersTakeTurns() {
        QObject first, second;
        // 40 ms of work each: if the first ran to its end before the second began, a.done would
        // already be 200 at the check below.
        Counted a{.units = 200, .unitUs = 200};
        Counted b{.units = 200, .unitUs = 200};
        AheadWork::instance().post(&first, a.step());
        AheadWork::instance().post(&second, b.step());
        // The second's work starts before the first's ends.
        QTRY_VERIFY(b.done > 0);
        QVERIFY(a.done < a.units);
        QTRY_VERIFY(AheadWork::instance().idle());
        QCOMPARE(a.done, a.units);
        QCOMPARE(b.done, b.units);
    }

    void aGoneOwnersWorkNeverRuns() {
        auto owner = std::make_unique<QObject>();
        Counted work{.units = 10};
        AheadWork::instance().post(owner.get(), work.step());
        // The owner dies before the event loop turns again, so the posted step has had no chance
        // to run yet.
        owner.reset();
        QTRY_VERIFY(AheadWork::instance().idle());
        QCOMPARE(work.calls, 0);
    }

    void postingAgainReplacesTheOwnersWork() {
        QObject owner;
        Counted old{.units = 10};
        Counted now{.units = 10};
        AheadWork::instance().post(&owner, old.step());
        AheadWork::instance().post(&owner, now.step());
        QTRY_VERIFY(AheadWork::instance().idle());
        // Checks the calls and not the units done, so even one wasted call of the replaced step
        // would show.
        QCOMPARE(old.calls, 0);
        QCOMPARE(now.done, 10);
    }

    void aFailingStepIsDroppedAndTheOthersRun() {
        QObject failing, fine;
        int failures = 0;
        AheadWork::instance().post(&failing, [&failures](const QDeadlineTimer&) -> bool {
            ++failures;
            throw std::runtime_error("broken");
        });
        Counted work{.units = 10};
        AheadWork::instance().post(&fine, work.step());
        QTRY_VERIFY(AheadWork::instance().idle());
        // Exactly one failure: the throwing step is neither tried again nor left in the queue,
        // where it would keep the instance from becoming idle.
        QCOMPARE(failures, 1);
        QCOMPARE(work.done, 10);
    }

    void cancelledWorkStops() {
        QObject owner;
        // 100,000 units of 100 us are 10 s of work, so it cannot have ended by itself before the
        // cancel.
        Counted work{.units = 100'000, .unitUs = 100};
        AheadWork::instance().post(&owner, work.step());
        QTRY_VERIFY(work.calls > 0);
        AheadWork::instance().cancel(&owner);
        // Read after the cancel and before the loop turns again, so any later call makes the
        // counts differ.
        const int calls = work.calls;
        QTest::qWait(50);
        QCOMPARE(work.calls, calls);
        QVERIFY(AheadWork::instance().idle());
    }

    void nothingRunsBeforeTheWindowsFirstFrame() {
        QQuickWindow window;
        window.resize(200, 200);
        AheadWork::instance().follow(&window);
        QObject owner;
        Counted work{.units = 10};
        AheadWork::instance().post(&owner, work.step());
        // Runs the event loop for 100 ms, so work that was not held back would have had time to
        // run.
        QTest::qWait(100);
        QCOMPARE(work.calls, 0);
        window.show();
        QTRY_COMPARE(work.done, 10);
    }

    void aWheelTurnHoldsTheWork() {
        QQuickWindow window;
        window.resize(200, 200);
        AheadWork::instance().follow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QObject owner;
        Counted work{.units = 10};
        const QPointF at(100, 100);
        // An angle delta of -120 is one ordinary notch towards the user. The event is sent before
        // the post, so the hold is already in place when the work arrives.
        QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&window, &wheel);
        AheadWork::instance().post(&owner, work.step());
        // Turns the loop without waiting. A wait by time could last until the wheel counts as
        // resting, and the work would then rightly run.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QCOMPARE(work.calls, 0);
        // Once the wheel rests, the work runs.
        QTRY_COMPARE(work.done, 10);
    }
};

KORVALT_TEST_MAIN(TestAheadWork)

}  // namespace tst_ahead_work
#include "tst_ahead_work.moc"
