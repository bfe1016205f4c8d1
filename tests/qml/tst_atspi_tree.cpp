// What a screen reader reads of the app over AT-SPI, the desktop's
// accessibility bus: the dashboard and the invoice form on the seeded
// account in a real X window, read by a separate program through the
// AT-SPI registry (tests/atspi/atspi_tree.py, pyatspi) exactly as Orca
// reads them. It fails on an interactive object without a name, on what is
// heard under an open sheet, and wherever the in-process accessibility walk
// (AccessibilityWalk, which the screen sweep uses on every screen) hears
// something else than the bus carries: the walk stands in for the bus
// everywhere else, so the two must agree.
//
// It needs a display, a session bus and the accessibility bus; CTest runs it
// through tests/atspi/run-on-atspi, which starts all three for it.
// KORVALT_ATSPI_DUMP=<folder> keeps each tree read, one object a line.
#include "core/providers/home_navigation.h"
#include "core/widgets/popup_registry.h"
#include "support/accessibility_walk.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "test_paths.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// One object as the bus carries it.
struct BusObject {
    QString path;  // roles and names from the application down
    QString role;
    QString name;
    QStringList states;
    QJsonValue value;
    QRect extents;
};

// The roles a user acts on, as AT-SPI names them.
bool interactiveBusRole(const QString& role) {
    static const QStringList roles{QStringLiteral("push button"), QStringLiteral("toggle button"),
                                   QStringLiteral("check box"),   QStringLiteral("radio button"),
                                   QStringLiteral("text"),        QStringLiteral("combo box"),
                                   QStringLiteral("list item"),   QStringLiteral("menu item"),
                                   QStringLiteral("page tab"),    QStringLiteral("slider"),
                                   QStringLiteral("spin button"), QStringLiteral("link")};
    return roles.contains(role);
}

QString scriptPath() {
    return QStringLiteral(KORVALT_ATSPI_SCRIPT);
}

}  // namespace

class TestAtspiTree : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP(
                "needs a real X display with the accessibility bus: run through "
                "tests/atspi/run-on-atspi");
        prepareViews();
    }
    void cleanup() { tearDownView(); }

    void dashboardIsHeardWithEveryControlNamed_data() { languageRows(); }
    void dashboardIsHeardWithEveryControlNamed() {
        QFETCH(QString, language);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp(QSize(1440, 900)));
        QTRY_VERIFY(item(QStringLiteral("dashboardScreen")));
        QTest::qWait(800);
        checkHeard(QStringLiteral("dashboard-") + language);
    }

    void invoiceFormIsHeardWithEveryControlNamed_data() { languageRows(); }
    void invoiceFormIsHeardWithEveryControlNamed() {
        QFETCH(QString, language);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp(QSize(1440, 900)));
        homeTabProvider().setTab(HomeTab::Finance);
        QTRY_VERIFY(item(QStringLiteral("financeScreen")));
        // A new invoice: its whole form stands in view.
        run(item(QStringLiteral("financeScreen")),
            QStringLiteral("FinanceSheets.openInvoiceForm(this, {})"));
        QTRY_VERIFY(item(QStringLiteral("invoiceFormScreen")));
        QTest::qWait(800);
        checkHeard(QStringLiteral("invoice-form-") + language);
    }

  private:
    void run(QObject *scope, const QString& js) {
        QVERIFY(scope);
        QQmlExpression call(qmlContext(scope), scope, js);
        call.evaluate();
        QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
    }

    // The tree as the bus carries it now, read by another process while this
    // one goes on answering the bus.
    QList<BusObject> readBus(const QString& dumpName) {
        QProcess reader;
        reader.setProgram(QStringLiteral("/usr/bin/python3"));
        reader.setArguments({scriptPath(), QString::number(QCoreApplication::applicationPid()),
                             QStringLiteral("20")});
        reader.start();
        if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 90'000)) {
            reader.kill();
            reader.waitForFinished();
            qWarning("the AT-SPI reader did not finish");
            return {};
        }
        const QByteArray out = reader.readAllStandardOutput();
        if (reader.exitCode() != 0)
            qWarning("the AT-SPI reader failed: %s", reader.readAllStandardError().constData());
        const QString dumpDir = qEnvironmentVariable("KORVALT_ATSPI_DUMP");
        if (!dumpDir.isEmpty()) {
            QDir().mkpath(dumpDir);
            QFile file(dumpDir + QLatin1Char('/') + dumpName + QStringLiteral(".jsonl"));
            if (file.open(QIODevice::WriteOnly)) file.write(out);
        }
        QList<BusObject> objects;
        QStringList steps;
        for (const QByteArray& line : out.split('\n')) {
            if (line.trimmed().isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const int depth = o.value(QStringLiteral("depth")).toInt();
            BusObject object;
            object.role = o.value(QStringLiteral("role")).toString();
            object.name = o.value(QStringLiteral("name")).toString().simplified();
            for (const QJsonValue& s : o.value(QStringLiteral("states")).toArray())
                object.states.append(s.toString());
            object.value = o.value(QStringLiteral("value"));
            const QJsonArray box = o.value(QStringLiteral("extents")).toArray();
            if (box.size() == 4)
                object.extents =
                    QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
            steps.resize(depth);
            steps.append(object.role + (object.name.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" \"%1\"").arg(object.name)));
            object.path = steps.mid(1).join(QStringLiteral(" > "));
            objects.append(object);
        }
        return objects;
    }

    // Nothing unnamed to act on, on the bus and in the in-process walk, and
    // the walk hearing the same controls in the same order as the bus.
    void checkHeard(const QString& dumpName) {
        const QList<BusObject> objects = readBus(dumpName);
        QVERIFY2(objects.size() > 1, "the app was not found on the accessibility bus");
        QStringList findings;
        QStringList onBus;
        for (const BusObject& object : objects) {
            if (!interactiveBusRole(object.role)) continue;
            // A checkable button is a toggle button on the bus, a button to the walk.
            const bool toggle = object.role == QLatin1String("toggle button");
            onBus.append((toggle ? QStringLiteral("push button") : object.role) +
                         QStringLiteral(": ") + object.name);
            if (!object.states.contains(QLatin1String("enabled"))) continue;
            if (object.name.isEmpty())
                findings.append(QStringLiteral("unnamed %1 at %2").arg(object.role, object.path));
        }
        const AccessibilityWalk walk(m_window, AccessibilityWalk::Hearing::AsTheBridge);
        QStringList inWalk;
        for (const QString& heard : walk.interactive()) {
            const qsizetype colon = heard.indexOf(QStringLiteral(": "));
            inWalk.append(busRoleOf(heard.left(colon)) + heard.mid(colon));
        }
        for (const QString& finding : walk.findings())
            findings.append(QStringLiteral("in-process: ") + finding);
        // Where the two first part, said whole (a long comparison is cut short).
        for (qsizetype i = 0; i < std::max(inWalk.size(), onBus.size()); ++i) {
            const QString walked = inWalk.value(i), carried = onBus.value(i);
            QVERIFY2(walked == carried,
                     qPrintable(
                         QStringLiteral("control %1: the walk hears \"%2\", the bus carries \"%3\"")
                             .arg(i)
                             .arg(walked, carried)));
        }
        QCOMPARE(inWalk.join(QLatin1Char('\n')), onBus.join(QLatin1Char('\n')));
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }

    // The AT-SPI role name of one the walk names.
    static QString busRoleOf(const QString& walkRole) {
        static const QHash<QString, QString> roles{
            {QStringLiteral("button"), QStringLiteral("push button")},
            {QStringLiteral("field"), QStringLiteral("text")},
            {QStringLiteral("tab"), QStringLiteral("page tab")},
            {QStringLiteral("spin box"), QStringLiteral("spin button")}};
        return roles.value(walkRole, walkRole);
    }
};

KORVALT_TEST_MAIN(TestAtspiTree)
#include "tst_atspi_tree.moc"
