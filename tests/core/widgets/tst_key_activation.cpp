// Return, Enter and Space act on a focused card as a tap does; other keys,
// a held key's repeats, a key with a modifier and a hidden or disabled card
// do not.
#include "core/widgets/key_activation.h"
#include "support/test_main.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace tst_key_activation {

// Sends key events straight to a bare QQuickItem, so no window or active focus is needed. The
// first test checks which keys act, the second that the card's or the helper's state can stop a
// key that would otherwise act.
class TestKeyActivation : public QObject {
    Q_OBJECT

  private slots:
    void keysThatActAsATap_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("acts");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << false << true;
        // The keypad's Enter arrives with KeypadModifier set. That flag must not count as a
        // modifier held by the user, unlike Control and Shift in the rows below.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false << true;
        QTest::newRow("held Return") << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("Shift+Space")
            << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << false << false;
        QTest::newRow("a letter") << int(Qt::Key_A) << 0 << false << false;
    }
    void keysThatActAsATap() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(bool, acts);
        QQuickItem card;
        KeyActivation activation(&card);
        // The QML engine calls this once an object's properties are set; an object made in C++
        // needs the call by hand.
        activation.componentComplete();
        QSignalSpy activated(&activation, &KeyActivation::activated);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), repeat);
        // The static check is compared first, on the same event, so a failure tells whether the
        // rule or the delivery is at fault.
        QCOMPARE(KeyActivation::activates(press), acts);
        // A QKeyEvent starts out accepted. Clearing that first makes the isAccepted() check below
        // speak of what the card did with the key.
        press.ignore();
        QCoreApplication::sendEvent(&card, &press);
        QCOMPARE(activated.count(), acts ? 1 : 0);
        // A key that does not act must stay unaccepted, so that it can go on to other handlers.
        QCOMPARE(press.isAccepted(), acts);
        // The release acts no second time.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(&card, &release);
        QCOMPARE(activated.count(), acts ? 1 : 0);
    }

    void aHiddenDisabledOrSwitchedOffCardDoesNotAct_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("hidden") << "hidden";
        QTest::newRow("disabled") << "disabled";
        QTest::newRow("switched off") << "off";
    }
    void aHiddenDisabledOrSwitchedOffCardDoesNotAct() {
        QFETCH(QString, state);
        QQuickItem card;
        KeyActivation activation(&card);
        activation.componentComplete();
        // The state is set after componentComplete(), so it must be looked at when the key arrives
        // and not just at set-up.
        if (state == QLatin1String("hidden")) card.setVisible(false);
        if (state == QLatin1String("disabled")) card.setEnabled(false);
        if (state == QLatin1String("off")) activation.setEnabled(false);
        QSignalSpy activated(&activation, &KeyActivation::activated);
        // A plain Return acts on a visible, enabled card, as the test above shows, so a count of 0
        // comes from the state alone.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&card, &press);
        QCOMPARE(activated.count(), 0);
    }
};

KORVALT_TEST_MAIN(TestKeyActivation)

}  // namespace tst_key_activation
#include "tst_key_activation.moc"
