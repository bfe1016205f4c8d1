// What a view may hand over for a record, and the uuid each gives.
#include "core/models/record_uuid.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace tst_record_uuid {

// Checks recordUuid along three paths: with a QVariant made in C++, through RecordUuid.of in a QML
// binding, and with a QJSValue wrapped in a QVariant. Whatever carries no uuid must give an empty
// string, not an error.
class TestRecordUuid : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareViews(false);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void fromCpp_data();
    void fromCpp();
    void fromAView_data();
    void fromAView();

  private:
    QQmlEngine m_engine;
};

void TestRecordUuid::fromCpp_data() {
    QTest::addColumn<QVariant>("record");
    QTest::addColumn<QString>("uuid");
    QTest::newRow("text") << QVariant(QStringLiteral("u1")) << "u1";
    QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("uuid"), QStringLiteral("u2")}})
                         << "u2";
    // A map that lacks the key counts as having no uuid; its other fields are not used instead.
    QTest::newRow("map without uuid")
        << QVariant(QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}}) << "";
    QTest::newRow("nothing") << QVariant() << "";
    // A QVariant would readily convert 5 to "5", so this row makes sure that no such conversion
    // passes for a uuid.
    QTest::newRow("a number is no uuid") << QVariant(5) << "";
}

void TestRecordUuid::fromCpp() {
    QFETCH(QVariant, record);
    QFETCH(QString, uuid);
    QCOMPARE(recordUuid(record), uuid);
}

// As a view writes it; script objects reach C++ as maps or as script values.
void TestRecordUuid::fromAView_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("uuid");
    QTest::newRow("text") << "\"u1\""
                          << "u1";
    // The parentheses make the script engine read an object literal; a leading brace would start a
    // block when the expression is evaluated on its own.
    QTest::newRow("record") << "({uuid: \"u2\", title: \"Site\"})"
                            << "u2";
    QTest::newRow("object without uuid") << "({title: \"Site\"})"
                                         << "";
    // Converting a script null to text gives "null", which must not come out as a uuid.
    QTest::newRow("null uuid") << "({uuid: null})"
                               << "";
    QTest::newRow("empty") << "\"\""
                           << "";
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("undefined") << "undefined"
                               << "";
}

void TestRecordUuid::fromAView() {
    QFETCH(QString, expression);
    QFETCH(QString, uuid);
    QQmlComponent component(&m_engine);
    // The expression is pasted into the binding as source text, so for the first row the view
    // reads RecordUuid.of("u1").
    component.setData(QStringLiteral("import QtQml\nimport Korvalt.Core\n"
                                     "QtObject { property string uuid: RecordUuid.of(%1) }\n")
                          .arg(expression)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst_record_uuid/probe.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
    QCOMPARE(object->property("uuid").toString(), uuid);
    // The same value held as a script value.
    QJSEngine js;
    // The evaluated value is wrapped as it is, so recordUuid receives a QJSValue and has to unpack
    // it itself.
    QCOMPARE(recordUuid(QVariant::fromValue(js.evaluate(expression))), uuid);
}

KORVALT_TEST_MAIN(TestRecordUuid)

}  // namespace tst_record_uuid
#include "tst_record_uuid.moc"
