/*
 * Builds a small QML object whose properties call the formatting singletons, then reads those
 * properties from C++ and compares them with the exact text expected in fa and in en. The language
 * has to be set before build(), because the bindings are evaluated as the object is created. One
 * test switches it on a living object instead, and a counting haptics sink shows that QML reaches
 * Haptics too.
 */
#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "core/utils/haptics.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace tst_formats_qml {

namespace {

// JavaScript counts months from 0, so new Date(2024, 2, 20) is 20 March, while monthName(1) counts
// from 1. The widths 900 and 899.5 stand on either side of the limit for wide.
const QByteArray kView = R"(
import QtQuick
import Korvalt.Core
import Korvalt.Kit

QtObject {
    property string money: Formats.money(1234567)
    property string moneyWithUnit: Formats.moneyWithUnit(1000)
    property string jsDate: Formats.date(new Date(2024, 2, 20, 23, 30))
    property string recordDate: Formats.date("2024-09-26T10:00:00.000")
    property string shortDate: Formats.shortDate(new Date(2024, 9, 5))
    property string nullDate: Formats.date(null)
    property string undefinedDate: Formats.date(undefined)
    property string emptyDate: Formats.shortDate("")
    property string badDate: Formats.date("not a date")
    property string month: Formats.monthName(1)
    property string gregorianMonth: Formats.monthName(1, false)
    property string duration: Formats.duration(3725)
    property string clock: Formats.clock(3723)
    property string time: Formats.time(new Date(2024, 0, 1, 9, 5))
    property string percent: Formats.percent(45)
    // Re-evaluated on a language switch because it reads isFa.
    property string live: Formats.isFa ? Formats.number(12) : Formats.number(12)
    property bool wide: PageFrameMetrics.isWide(900)
    property bool narrow: PageFrameMetrics.isWide(899.5)
    property real frameWidth: PageFrameMetrics.frameWidth(2000)
    property real frameInset: PageFrameMetrics.frameInset(2000)
    property bool canMessage: Messaging.canMessage("0912 345 6789")
    property bool cannotMessage: Messaging.canMessage("123")
    Component.onCompleted: Haptics.tick()
}
)";

// Digits and dates follow Formats, texts follow localizationProvider(); setting only one would
// leave the two in different languages.
void givenLanguage(const QString& code) {
    Formats::setLanguage(code);
    localizationProvider().setLanguage(code);
}

}  // namespace

// What a view gets when it calls the formatting singletons: finished text.
class TestFormatsQml : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();
    void viewsGetFinishedTextInFa();
    void viewsGetFinishedTextInEn();
    void bindingsFollowALanguageSwitch();

  private:
    std::unique_ptr<QObject> build();

    QQmlEngine m_engine;
    int m_ticks = 0;
};

void TestFormatsQml::initTestCase() {
    prepareViews();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    // A fixed system locale keeps the expected texts from depending on the machine.
    Formats::setSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    Haptics::setSinkForTesting([this](Haptics::Kind) { ++m_ticks; });
}

// Puts fa back after each test, since the language outlives the QML object.
void TestFormatsQml::cleanup() {
    givenLanguage(QStringLiteral("fa"));
}

// Returns null when the QML fails to compile or create, with the errors printed, so callers check
// it first. The object belongs to the caller and outlives the local component.
std::unique_ptr<QObject> TestFormatsQml::build() {
    QQmlComponent component(&m_engine);
    component.setData(kView, QUrl(QStringLiteral("qrc:/test/FormatsView.qml")));
    std::unique_ptr<QObject> view(component.create());
    if (!view) qWarning() << component.errors();
    return view;
}

void TestFormatsQml::viewsGetFinishedTextInFa() {
    givenLanguage(QStringLiteral("fa"));
    // The counter runs on across tests, so only the difference says what this build did.
    const int ticksBefore = m_ticks;
    const auto view = build();
    QVERIFY(view);
    QCOMPARE(view->property("money").toString(), u"۱,۲۳۴,۵۶۷"_qs);
    QCOMPARE(view->property("moneyWithUnit").toString(),
             u"۱,۰۰۰ "_qs + localizationProvider().t(u"common.toman"_qs));
    // 20 March 2024 at 23:30 is still 1 Farvardin 1403; a shift past midnight would show day 2.
    QCOMPARE(view->property("jsDate").toString(), u"۱ فروردین ۱۴۰۳"_qs);
    QCOMPARE(view->property("recordDate").toString(), u"۵ مهر ۱۴۰۳"_qs);
    QCOMPARE(view->property("nullDate").toString(), u"\u2014"_qs);
    QCOMPARE(view->property("undefinedDate").toString(), u"\u2014"_qs);
    QCOMPARE(view->property("emptyDate").toString(), u"\u2014"_qs);
    QCOMPARE(view->property("badDate").toString(), u"\u2014"_qs);
    QCOMPARE(view->property("month").toString(), u"فروردین"_qs);
    QCOMPARE(view->property("gregorianMonth").toString(), u"Jan"_qs);
    // 3723 seconds are 1 * 3600 + 2 * 60 + 3.
    QCOMPARE(view->property("clock").toString(), u"۰۱:۰۲:۰۳"_qs);
    QCOMPARE(view->property("time").toString(), u"۰۹:۰۵"_qs);
    QCOMPARE(view->property("percent").toString(), u"۴۵٪"_qs);
    QVERIFY(view->property("wide").toBool());
    QVERIFY(!view->property("narrow").toBool());
    QCOMPARE(view->property("frameWidth").toReal(), 1150.0);
    // The space left over is split evenly: (2000 - 1150) / 2 = 425.
    QCOMPARE(view->property("frameInset").toReal(), 425.0);
    QVERIFY(view->property("canMessage").toBool());
    QVERIFY(!view->property("cannotMessage").toBool());
    QCOMPARE(m_ticks, ticksBefore + 1);
}

void TestFormatsQml::viewsGetFinishedTextInEn() {
    givenLanguage(QStringLiteral("en"));
    const auto view = build();
    QVERIFY(view);
    QCOMPARE(view->property("money").toString(), u"1,234,567"_qs);
    QCOMPARE(view->property("jsDate").toString(), u"Mar 20, 2024"_qs);
    QCOMPARE(view->property("shortDate").toString(), u"Oct 5"_qs);
    // Solar month names are the default under en as well, though dates there are Gregorian.
    QCOMPARE(view->property("month").toString(), u"Farvardin"_qs);
    // 3725 seconds are 1 h 2 min 5 s; the last 5 are dropped.
    QCOMPARE(view->property("duration").toString(), u"1h 2m"_qs);
    QCOMPARE(view->property("time").toString(), u"09:05"_qs);
    QCOMPARE(view->property("percent").toString(), u"45%"_qs);
}

void TestFormatsQml::bindingsFollowALanguageSwitch() {
    givenLanguage(QStringLiteral("fa"));
    const auto view = build();
    QVERIFY(view);
    QCOMPARE(view->property("live").toString(), u"۱۲"_qs);
    givenLanguage(QStringLiteral("en"));
    // The object is not rebuilt: its binding has run again by the time the switch returns, so
    // nothing is polled.
    QCOMPARE(view->property("live").toString(), u"12"_qs);
}

KORVALT_TEST_MAIN(TestFormatsQml)

}  // namespace tst_formats_qml
#include "tst_formats_qml.moc"
