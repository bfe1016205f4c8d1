// What a screen reader reads of the app over AT-SPI, the desktop's
// accessibility bus: the dashboard, the invoice form (new, and a paid one
// with its payments), the tasks board, an open new-task sheet and the
// pickers on the seeded account in a real X window, read by a separate program through the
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
#include <QFileInfo>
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
#include <QRegularExpression>
#include <QTest>

namespace tst_atspi_tree {

namespace {

// One object as the bus carries it.
struct BusObject {
    QString path;  // roles and names from the application down
    QString role;
    QString name;
    QStringList states;
    QJsonValue value;
    QString text;  // what its text interface gives, when it has one
    QRect extents;
};

// The roles a user acts on, as AT-SPI names them.
bool interactiveBusRole(const QString& role) {
    static const QStringList roles{QStringLiteral("push button"), QStringLiteral("toggle button"),
                                   QStringLiteral("check box"),   QStringLiteral("radio button"),
                                   QStringLiteral("text"),        QStringLiteral("password text"),
                                   QStringLiteral("combo box"),   QStringLiteral("list item"),
                                   QStringLiteral("menu item"),   QStringLiteral("page tab"),
                                   QStringLiteral("slider"),      QStringLiteral("spin button"),
                                   QStringLiteral("link")};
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

    // An invoice with its payments: its rows run below the fold. Rows the
    // list has not made are not on the bus; every one that is, is named.
    void paidInvoiceIsHeardWithEveryControlNamed_data() { languageRows(); }
    void paidInvoiceIsHeardWithEveryControlNamed() {
        QFETCH(QString, language);
        useLanguage(language);
        const SeededAccount& account = givenSeededAccount(language);
        QVERIFY(showApp(QSize(1440, 900)));
        homeTabProvider().setTab(HomeTab::Finance);
        QTRY_VERIFY(item(QStringLiteral("financeScreen")));
        run(item(QStringLiteral("financeScreen")),
            QStringLiteral("FinanceSheets.openInvoiceForm(this, {invoice: '%1'})")
                .arg(account.invoices[3].uuid));
        QTRY_VERIFY(item(QStringLiteral("invoiceFormScreen")));
        QTest::qWait(800);
        const QList<BusObject> objects = checkHeard(QStringLiteral("invoice-paid-") + language);
        if (QTest::currentTestFailed()) return;
        // What the bus carries lies in the window or below its bottom edge
        // (a row the list made ahead), never beside it.
        const QRect window(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
        for (const BusObject& object : objects) {
            if (!interactiveBusRole(object.role) || object.extents.isEmpty()) continue;
            QVERIFY2(object.extents.left() >= window.left() - 1 &&
                         object.extents.right() <= window.right() + 1,
                     qPrintable(QStringLiteral("%1 lies beside the window").arg(object.path)));
        }
        // Scrolled to its end, the last payment rows are heard by name.
        QQuickItem *page = item(QStringLiteral("invoiceFormScreen"));
        QList<QQuickItem *> flickables;
        collectFlickables(page, flickables);
        QVERIFY2(!flickables.isEmpty(), "the invoice page does not scroll");
        for (QQuickItem *list : std::as_const(flickables)) {
            const qreal end = list->property("contentHeight").toReal() - list->height();
            if (end > 0) list->setProperty("contentY", list->property("originY").toReal() + end);
        }
        QTest::qWait(500);
        checkHeard(QStringLiteral("invoice-paid-end-") + language);
    }

    // The tasks board: every tile, done box, status chip, play button and
    // the search field named.
    void tasksBoardIsHeardWithEveryControlNamed_data() { languageRows(); }
    void tasksBoardIsHeardWithEveryControlNamed() {
        QFETCH(QString, language);
        useLanguage(language);
        const SeededAccount& account = givenSeededAccount(language);
        QVERIFY(showApp(QSize(1440, 900)));
        homeTabProvider().setTab(HomeTab::Tasks);
        tasksViewProvider().setView(TasksView::Board);
        QTRY_VERIFY(item(QStringLiteral("tasksBoard")));
        QTest::qWait(800);
        const QList<BusObject> objects = checkHeard(QStringLiteral("tasks-board-") + language);
        if (QTest::currentTestFailed()) return;
        int fields = 0;
        for (const BusObject& object : objects)
            fields += object.role == QLatin1String("text") ? 1 : 0;
        QVERIFY2(fields >= 1, "no search field on the bus");
        // Each task on the board is heard by its title on its tile and its
        // done box; the tile holds its status chip and, until it is done, its
        // timer button, each heard by what it does.
        for (const TaskItem& task : account.tasks) {
            const auto tile =
                std::find_if(objects.cbegin(), objects.cend(), [&](const BusObject& o) {
                    return o.role == QLatin1String("list item") && o.name.startsWith(task.title);
                });
            QVERIFY2(tile != objects.cend(),
                     qPrintable(QStringLiteral("no tile heard as \"%1\"").arg(task.title)));
            int boxes = 0, buttons = 0;
            for (auto it = tile + 1; it != objects.cend() && it->path.startsWith(tile->path + u' ');
                 ++it) {
                boxes += it->role == QLatin1String("check box") && it->name == task.title ? 1 : 0;
                buttons += it->role == QLatin1String("push button") && !it->name.isEmpty() ? 1 : 0;
            }
            const int expected = task.status == TaskStatus::done ? 1 : 2;
            QVERIFY2(boxes == 1 && buttons >= expected,
                     qPrintable(QStringLiteral("\"%1\": %2 done boxes and %3 buttons heard")
                                    .arg(task.title)
                                    .arg(boxes)
                                    .arg(buttons)));
        }
    }

    // An open sheet is heard alone: its fields are named and nothing of the
    // page under it is on the bus.
    void newTaskSheetIsHeardAlone_data() { languageRows(); }
    void newTaskSheetIsHeardAlone() {
        QFETCH(QString, language);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp(QSize(1440, 900)));
        QTRY_VERIFY(item(QStringLiteral("dashboardNewTask")));
        QTest::qWait(500);
        QMetaObject::invokeMethod(item(QStringLiteral("dashboardNewTask")), "clicked");
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = AccessibilityWalk::topModalPopup(m_window)));
        QTest::qWait(800);
        const QList<BusObject> objects = checkHeard(QStringLiteral("new-task-sheet-") + language);
        if (QTest::currentTestFailed()) return;
        const QRect box(m_window->mapToGlobal(sheet->mapToScene(QPointF(0, 0)).toPoint()),
                        sheet->size().toSize());
        int fields = 0;
        for (const BusObject& object : objects) {
            if (!interactiveBusRole(object.role)) continue;
            fields += object.role == QLatin1String("text") ? 1 : 0;
            QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(object.extents),
                     qPrintable(QStringLiteral("%1 at %2,%3 is heard outside the sheet")
                                    .arg(object.path)
                                    .arg(object.extents.x())
                                    .arg(object.extents.y())));
        }
        QVERIFY2(fields >= 1, "the sheet's title field is not on the bus");
    }

    // A password sheet: each field is heard by its caption as a password
    // field, and what was typed in it is nowhere on the bus.
    void passwordSheetIsHeardWithoutItsText_data() { languageRows(); }
    void passwordSheetIsHeardWithoutItsText() {
        QFETCH(QString, language);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(mountOnMorePage(QSize(1440, 900), QStringLiteral("profileCard"),
                                QStringLiteral("profileScreen")));
        QQuickItem *opener = item(QStringLiteral("changePasswordButton"));
        QVERIFY(opener);
        QMetaObject::invokeMethod(opener, "clicked");
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = item(QStringLiteral("currentPasswordField"))));
        QTest::qWait(600);
        field->forceActiveFocus();
        // A screen reader listening for the field's text changes and caret
        // moves as it is typed in hears no more of it either.
        QProcess listener;
        listener.setProgram(QStringLiteral("/usr/bin/python3"));
        listener.setArguments(
            {QFileInfo(scriptPath()).dir().filePath(QStringLiteral("atspi_listen.py")),
             QString::number(QCoreApplication::applicationPid()), QStringLiteral("8")});
        listener.start();
        QString heard;
        QTRY_VERIFY_WITH_TIMEOUT((heard += QString::fromUtf8(listener.readAllStandardOutput()))
                                     .contains(QStringLiteral("ready")),
                                 30'000);
        QTest::qWait(500);
        const QString secret = QStringLiteral("hunter2secret");
        for (const QChar c : secret) QTest::keyClick(m_window, c.toLatin1());
        QTRY_COMPARE(field->property("text").toString(), secret);
        QVERIFY(QTest::qWaitFor([&] { return listener.state() == QProcess::NotRunning; }, 30'000));
        heard += QString::fromUtf8(listener.readAllStandardOutput());
        // The listener heard the field (its caret moving) as it was typed in.
        QVERIFY2(heard.contains(QStringLiteral("\"password text\"")),
                 qPrintable(QStringLiteral("nothing of the field was heard: ") + heard));
        QVERIFY2(!heard.contains(QStringLiteral("hunter2")),
                 qPrintable(QStringLiteral("the typed password is in the events: ") + heard));
        const QList<BusObject> objects = checkHeard(QStringLiteral("password-sheet-") + language);
        if (QTest::currentTestFailed()) return;
        QStringList passwords;
        for (const BusObject& object : objects) {
            if (object.role == QLatin1String("password text")) passwords.append(object.name);
            const QString carried =
                object.name + object.text +
                QString::fromUtf8(
                    QJsonDocument(QJsonObject{{QStringLiteral("v"), object.value}}).toJson());
            QVERIFY2(
                !carried.contains(QStringLiteral("hunter2")),
                qPrintable(
                    QStringLiteral("the typed password is on the bus at %1").arg(object.path)));
        }
        QCOMPARE(passwords.size(), 2);
        QVERIFY2(!passwords.contains(QString()), qPrintable(passwords.join(u',')));
    }

    // The pickers: the day, month and hour the keys stand on holds the focus
    // and is heard by its date, month or value, the chosen one selected.
    void pickersAreHeardByTheirValue_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("focusedRole");
        for (const char *language : {"fa", "en"}) {
            QTest::addRow("%s: date", language)
                << QString::fromLatin1(language)
                << QStringLiteral("Ui.pickDate(this, new Date(2026, 2, 14), null)")
                << QStringLiteral("push button");
            QTest::addRow("%s: month", language)
                << QString::fromLatin1(language)
                << QStringLiteral("Ui.pickYearMonth(this, %1, 3, %2, null)")
                       .arg(QLatin1String(language) == QLatin1String("fa") ? "true" : "false")
                       .arg(QLatin1String(language) == QLatin1String("fa") ? 1404 : 2026)
                << QStringLiteral("push button");
            QTest::addRow("%s: time", language)
                << QString::fromLatin1(language) << QStringLiteral("Ui.pickTime(this, 9, 30, null)")
                << QStringLiteral("spin button");
        }
    }
    void pickersAreHeardByTheirValue() {
        QFETCH(QString, language);
        QFETCH(QString, open);
        QFETCH(QString, focusedRole);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp(QSize(1440, 900)));
        QTRY_VERIFY(item(QStringLiteral("dashboardScreen")));
        run(item(QStringLiteral("dashboardScreen")), open);
        QTRY_VERIFY(AccessibilityWalk::topModalPopup(m_window));
        QTest::qWait(800);
        const QList<BusObject> objects = checkHeard(
            QStringLiteral("picker-") +
            QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "-"));
        if (QTest::currentTestFailed()) return;
        // The dialog and the grid around the focused cell are focused too,
        // as the focus scopes it stands in.
        QList<BusObject> focused;
        for (const BusObject& object : objects) {
            if (interactiveBusRole(object.role) && object.states.contains(QLatin1String("focused")))
                focused.append(object);
        }
        QCOMPARE(focused.size(), 1);
        QCOMPARE(focused.first().role, focusedRole);
        QVERIFY2(!focused.first().name.isEmpty(), qPrintable(focused.first().path));
        if (focusedRole == QLatin1String("spin button")) {
            // The hour wheel's value: 9, from 0 to 23, said as its text.
            QCOMPARE(focused.first().value.toObject().value(QStringLiteral("current")).toDouble(),
                     9.0);
        } else {
            QVERIFY2(focused.first().states.contains(QLatin1String("selected")),
                     qPrintable(focused.first().path));
        }
    }

  private:
    static void collectFlickables(QQuickItem *item, QList<QQuickItem *>& out) {
        if (!item || !item->isVisible()) return;
        if (item->inherits("QQuickFlickable") &&
            item->property("contentHeight").toReal() > item->height() + 1)
            out.append(item);
        for (QQuickItem *child : item->childItems()) collectFlickables(child, out);
    }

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
            object.text = o.value(QStringLiteral("text")).toString();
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
    QList<BusObject> checkHeard(const QString& dumpName) {
        const QList<BusObject> objects = readBus(dumpName);
        if (objects.size() <= 1) {
            QTest::qFail("the app was not found on the accessibility bus", __FILE__, __LINE__);
            return objects;
        }
        QStringList findings;
        QStringList onBus;
        for (const BusObject& object : objects) {
            if (!interactiveBusRole(object.role)) continue;
            // A checkable button is a toggle button on the bus, a button to
            // the walk; a field that hides its text is a field to the walk.
            QString role = object.role;
            if (role == QLatin1String("toggle button")) role = QStringLiteral("push button");
            if (role == QLatin1String("password text")) role = QStringLiteral("text");
            onBus.append(role + QStringLiteral(": ") + object.name);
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
            if (walked != carried) {
                QTest::qFail(
                    qPrintable(
                        QStringLiteral("control %1: the walk hears \"%2\", the bus carries \"%3\"")
                            .arg(i)
                            .arg(walked, carried)),
                    __FILE__, __LINE__);
                return objects;
            }
        }
        if (!findings.isEmpty())
            QTest::qFail(qPrintable(findings.join(QLatin1Char('\n'))), __FILE__, __LINE__);
        return objects;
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

}  // namespace tst_atspi_tree
#include "tst_atspi_tree.moc"
