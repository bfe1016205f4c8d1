/*
 * Checks a table that maps names to JavaScript functions and opens them by name. Each data row is
 * a script run in an engine of its own: it registers openers with add(), calls open(), and its
 * last value is compared as text. A message handler collects the debug lines meanwhile, so a row
 * also states how many the table may write.
 */
#include "core/widgets/routes.h"
#include "support/test_main.h"

#include <QJSEngine>
#include <QTest>

namespace tst_routes {

namespace {

// Debug lines written while a check runs.
QStringList g_debugLines;

// Keeps debug lines alone; messages of other types are dropped while this handler is installed.
void collectDebug(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg) g_debugLines.append(message);
}

}  // namespace

class TestRoutes : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        g_debugLines.clear();
        // A new engine and table for each row, so that openers added by one row are unknown to the
        // next.
        m_engine = std::make_unique<QJSEngine>();
        // The engine owns the table, as the QML engine owns its singleton.
        m_engine->globalObject().setProperty(QStringLiteral("routes"),
                                             m_engine->newQObject(new Routes));
        // Installed after the table is made, so lines written during set-up are not counted. The
        // former handler is kept for cleanup() to put back.
        m_previous = qInstallMessageHandler(collectDebug);
    }
    void cleanup() {
        qInstallMessageHandler(m_previous);
        m_engine.reset();
    }

    // Each row registers its openers, then opens; script's last value is
    // compared as text.
    void open_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("debugLines");
        // The opener sees c = 'ctx', o.x = 1 and cb(2) = 2 * 10 = 20, which joins to "ctx/1/20".
        QTest::newRow("the opener gets context, options and callback, and answers")
            << "routes.add('a.sheet', (c, o, cb) => c + '/' + o.x + '/' + cb(2));"
               "routes.open('a.sheet', 'ctx', {x: 1}, n => n * 10)"
            << "ctx/1/20" << 0;
        // typeof tells undefined from null, which would read "object" here.
        QTest::newRow("left-out arguments arrive undefined")
            << "routes.add('a.page', (c, o, cb) => [typeof o, typeof cb].join());"
               "routes.open('a.page', 'ctx')"
            << "undefined,undefined" << 0;
        // Compared with ===, so the very same object must come back, not a copy with equal fields.
        QTest::newRow("a component or page comes back as given")
            << "const page = {title: 'p'}; routes.add('a.tab', () => page);"
               "routes.open('a.tab') === page"
            << "true" << 0;
        // String() makes the null visible as text; undefined would read "undefined" and fail the
        // row.
        QTest::newRow("an unknown name answers null with one debug line")
            << "routes.add('a.sheet', () => 'opened'); String(routes.open('b.sheet'))"
            << "null" << 1;
        QTest::newRow("a second add under a name replaces the first")
            << "routes.add('a.sheet', () => 'first'); routes.add('a.sheet', () => 'second');"
               "routes.open('a.sheet')"
            << "second" << 0;
        // The failed open() writes one line, as for an unknown name; the other is written before
        // it.
        QTest::newRow("a name without a function stays unknown")
            << "routes.add('a.sheet', 'not a function'); [routes.has('a.sheet'),"
               " String(routes.open('a.sheet'))].join()"
            << "false,null" << 2;
        QTest::newRow("the opener's error reaches the caller")
            << "routes.add('a.sheet', () => { throw new Error('no such record') });"
               "let caught = 'nothing'; try { routes.open('a.sheet') } catch (e) { caught = "
               "e.message }"
               "caught"
            << "no such record" << 0;
        // The opener stores the callback and returns the count so far, 0. Calling it twice
        // afterwards brings the count to 2, so the callback stays usable after open() has
        // returned.
        QTest::newRow("a callback runs when the opener calls it, not before")
            << "let calls = 0; let later = null;"
               "routes.add('a.sheet', (c, o, cb) => { later = cb; return calls });"
               "const before = routes.open('a.sheet', null, {}, () => calls++); later(); later();"
               "before + ',' + calls"
            << "0,2" << 0;
    }
    void open() {
        QFETCH(QString, script);
        QFETCH(QString, answer);
        QFETCH(int, debugLines);
        const QJSValue result = m_engine->evaluate(script);
        // evaluate() returns a thrown error as its value, so a broken script is reported here with
        // its message instead of as a wrong answer.
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toString(), answer);
        QCOMPARE(g_debugLines.size(), debugLines);
    }

  private:
    std::unique_ptr<QJSEngine> m_engine;
    QtMessageHandler m_previous = nullptr;
};

KORVALT_TEST_GUILESS_MAIN(TestRoutes)

}  // namespace tst_routes
#include "tst_routes.moc"
