// Fields for Latin-only input (e-mail, password, codes) stay left to right
// inside a right-to-left window, down to their placeholder and eye button;
// a quantity field refuses a decimal point and says so.
#include "core/l10n/localization.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_ltr_fields {

namespace {

const QByteArray kWindowQml = R"(
import QtQuick
import QtQuick.Window
import Korvalt.Kit
import Korvalt.Auth
Window {
    width: 500; height: 300; visible: true
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Column {
            width: 400
            PasswordField { objectName: "password"; width: 400 }
            EmailField { objectName: "email"; width: 400 }
            IntField { objectName: "quantity"; width: 400 }
            IntField { objectName: "quantityGiven"; width: 400; text: "2.5" }
        }
    }
}
)";

// The text item under root that shows exactly this text.
QQuickItem *textItem(QQuickItem *root, const QString& text) {
    for (QQuickItem *child : root->childItems()) {
        if (child->property("text").toString() == text && child->inherits("QQuickText"))
            return child;
        if (QQuickItem *hit = textItem(child, text)) return hit;
    }
    return nullptr;
}

}  // namespace

class TestLtrFields : public ViewTest {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

  private slots:
    void initTestCase() {
        prepareViews();
        useLanguage(QStringLiteral("fa"));
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QString error;
        m_window.reset(showQmlWindow(
            &m_engine, kWindowQml, QUrl(QStringLiteral("qrc:/tst_ltr_fields/Window.qml")), &error));
        QVERIFY2(m_window, qPrintable(error));
    }
    void cleanupTestCase() { m_window.reset(); }

    void aQuantityFieldRefusesAPointAndSaysSo() {
        QQuickItem *field = findVisible(m_window->contentItem(), QStringLiteral("quantity"));
        QVERIFY(field);
        field->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_2);
        QTest::keyClick(m_window.get(), Qt::Key_Period, Qt::NoModifier);
        QTest::keyClick(m_window.get(), Qt::Key_5);
        // Kept as typed, never 25, and marked until the separator goes.
        QCOMPARE(field->property("text").toString(), QStringLiteral("2.5"));
        QVERIFY(field->property("refused").toBool());
        QVERIFY(field->property("error").toBool());
        findVisible(m_window->contentItem(), QStringLiteral("email"))->forceActiveFocus();
        QVERIFY(field->property("error").toBool());
        field->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(field->property("text").toString(), QStringLiteral("2"));
        QVERIFY(!field->property("refused").toBool());
        QVERIFY(!field->property("error").toBool());
    }

    // A field made with a refused text (a form's tab built again around what
    // was typed before) is marked from the start, not only after an edit.
    void aQuantityFieldGivenAPointIsMarkedFromTheStart() {
        QQuickItem *field = findVisible(m_window->contentItem(), QStringLiteral("quantityGiven"));
        QVERIFY(field);
        QVERIFY(field->property("refused").toBool());
        QVERIFY(field->property("error").toBool());
    }

    void eyeButtonSitsAtTheEndOfTheText() {
        QQuickItem *field = findVisible(m_window->contentItem(), QStringLiteral("password"));
        QVERIFY(field);
        QQuickItem *eye = findVisible(field, QStringLiteral("eyeButton"));
        QVERIFY(eye);
        // The text runs from the left and leaves room on the right: the eye
        // must be there, not over the first characters.
        QVERIFY2(eye->x() > field->width() / 2, qPrintable(QString::number(eye->x())));
    }

    void placeholdersStartOnTheLeft_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("password") << "password" << QString::fromUtf8("••••••••");
        QTest::newRow("email") << "email"
                               << "name@example.com";
    }
    void placeholdersStartOnTheLeft() {
        QFETCH(QString, name);
        QFETCH(QString, placeholder);
        QQuickItem *field = findVisible(m_window->contentItem(), name);
        QVERIFY(field);
        QQuickItem *hint = textItem(field, placeholder);
        QVERIFY(hint);
        QCOMPARE(hint->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    }
};

KORVALT_TEST_MAIN(TestLtrFields)

}  // namespace tst_ltr_fields
#include "tst_ltr_fields.moc"
