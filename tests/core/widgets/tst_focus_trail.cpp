// Where the keyboard focus goes back to when the item it stood on is gone by
// then: the stop nearest its place at once, and the row of a list that shows
// the record just saved as soon as the list shows it, however late, but not
// once the user has pressed a key, nor after the lists changed a few times
// with no such row.
#include "core/widgets/focus_trail.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_focus_trail {

namespace {

// An "add" button above a list with one row, a stop beside the button, and
// a second list the record never goes to.
const char *const kScene = R"(
import QtQuick
Item {
    width: 400; height: 500
    function add(name) { rows.append({name: name}) }
    function addOther() { others.append({name: "y"}) }
    function dropOther() { others.remove(0) }
    Rectangle { objectName: "add"; activeFocusOnTab: true; x: 20; y: 20; width: 120; height: 40 }
    Rectangle { objectName: "beside"; activeFocusOnTab: true; x: 150; y: 20; width: 120; height: 40 }
    ListView {
        objectName: "list"
        x: 0; y: 100; width: 400; height: 300
        model: ListModel { id: rows; ListElement { name: "old" } }
        delegate: Rectangle {
            objectName: "row-" + name
            required property string name
            activeFocusOnTab: true
            width: 400; height: 40
        }
    }
    ListView {
        objectName: "others"
        x: 0; y: 420; width: 400; height: 80
        model: ListModel { id: others; ListElement { name: "x" } }
        delegate: Item { width: 10; height: 10 }
    }
}
)";

}  // namespace

class TestFocusTrail : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData(kScene, QUrl());
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 500);
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The add button, reached by Tab, opened a sheet; the sheet saved a
        // record and closed, and the list that hides its button once it
        // holds the record has not shown it yet.
        item("add")->forceActiveFocus(Qt::TabFocusReason);
        m_trail = FocusTrail::of(item("add"));
        item("add")->setVisible(false);
    }
    void cleanup() {
        m_root.reset();
        m_window.reset();
        m_engine.reset();
    }

    // The stop nearest the place at once; the new row once it shows, with
    // the ring; the user's Tab goes on from there.
    void theNewRowTakesTheFocusOnceItsListShowsIt() {
        QCOMPARE(m_trail.giveBack(), item("beside"));
        QVERIFY(item("beside")->hasActiveFocus());
        // Frames pass with nothing new: the focus stays.
        settleFrames();
        QVERIFY(item("beside")->hasActiveFocus());
        append(QStringLiteral("new"));
        QTRY_VERIFY(item("row-new") && item("row-new")->hasActiveFocus());
        // Once there, it stays: more rows later do not pull it on.
        append(QStringLiteral("later"));
        settleFrames();
        QVERIFY(item("row-new")->hasActiveFocus());
    }

    // A key the user pressed meanwhile ends the wait, even one that moved
    // nothing: the row shown after it takes nothing from where the user is.
    void aKeyPressedBeforeTheRowShowsKeepsTheFocusWhereTheUserIs() {
        QCOMPARE(m_trail.giveBack(), item("beside"));
        settleFrames();
        QTest::keyClick(m_window.get(), Qt::Key_A);
        QVERIFY(item("beside")->hasActiveFocus());
        append(QStringLiteral("new"));
        QTRY_VERIFY(item("row-new"));
        settleFrames();
        QVERIFY(item("beside")->hasActiveFocus());
    }

    // Lists that change a few times without the row end the wait too.
    void theWaitEndsAfterAFewChangesWithoutTheRow() {
        QCOMPARE(m_trail.giveBack(), item("beside"));
        for (int i = 0; i < 6; ++i) {
            QMetaObject::invokeMethod(m_root.get(), i % 2 ? "addOther" : "dropOther");
            settleFrames();
            QVERIFY(item("beside")->hasActiveFocus());
        }
        append(QStringLiteral("new"));
        QTRY_VERIFY(item("row-new"));
        settleFrames();
        QVERIFY(item("beside")->hasActiveFocus());
    }

  private:
    [[nodiscard]] QQuickItem *item(const char *name) const {
        return findItem(m_root.get(), QLatin1String(name));
    }
    static QQuickItem *findItem(QQuickItem *at, QLatin1String name) {
        if (at->objectName() == name) return at;
        for (QQuickItem *child : at->childItems()) {
            if (QQuickItem *found = findItem(child, name)) return found;
        }
        return nullptr;
    }
    void append(const QString& name) {
        QMetaObject::invokeMethod(m_root.get(), "add", Q_ARG(QVariant, QVariant(name)));
    }
    // A few frames drawn, each with whatever the lists laid out.
    void settleFrames() {
        for (int i = 0; i < 3; ++i) {
            int frames = 0;
            const auto c = connect(m_window.get(), &QQuickWindow::afterAnimating, this,
                                   [&frames] { ++frames; });
            m_window->update();
            QTRY_VERIFY(frames > 0);
            disconnect(c);
        }
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    FocusTrail m_trail;
};

KORVALT_TEST_MAIN(TestFocusTrail)

}  // namespace tst_focus_trail
#include "tst_focus_trail.moc"
