#include "core/l10n/localization.h"
#include "core/providers/state_handles.h"
#include "core/repos/repos.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "support/app_view_env.h"
#include "support/finance_records.h"
#include "support/qml_test_env.h"
#include "support/qml_ui.h"
#include "support/test_uuid.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

void givenADay() {
    const QDateTime now = DeviceClock::now();
    Project site;
    site.uuid = uuidOf(1);
    site.title = QStringLiteral("Website");
    site.dueDate = now.addDays(2);
    projectsRepoProvider().save(site);
    Project retainer;
    retainer.uuid = uuidOf(2);
    retainer.title = QStringLiteral("Support");
    retainer.budgetType = BudgetType::retainer;
    retainer.monthlyFee = 4'000'000;
    projectsRepoProvider().save(retainer);
    Invoice invoice = testInvoice(3, 1'200'000, InvoiceStatus::sent, 0, 1);
    invoice.dueDate = now.addDays(-1);
    invoicesRepoProvider().save(invoice);
    TaskItem done;
    done.uuid = uuidOf(4);
    done.title = QStringLiteral("Home page layout");
    done.projectUuid = site.uuid;
    done.status = TaskStatus::done;
    done.createdAt = now.addDays(-3);
    done.doneAt = now.addSecs(-3600);
    tasksRepoProvider().save(done);
    timeEntriesRepoProvider().save(
        {uuidOf(5), site.uuid, done.uuid, now.addSecs(-7200), 5400, QString(), true});
    PaymentRecord paid = testPayment(6, 3, 600'000, now.addSecs(-600));
    paid.note = QStringLiteral("First half");
    paymentRecordsRepoProvider().save(paid);
}

}  // namespace

class TestDashboardViews : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareQmlTestEnvironment();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        localizationProvider().init();
    }
    void init() {
        m_view = std::make_unique<AppViewEnv>();
        m_view->client().givenSignedIn();
    }
    void cleanup() {
        m_window = nullptr;
        m_view.reset();
        localizationProvider().setLanguage(QStringLiteral("en"));
    }

    void dashboardAndReports_data();
    void dashboardAndReports();
    void statsFollowTheWidth_data();
    void statsFollowTheWidth();

  private:
    void mount(const QString& language, int width);
    void shot(const QString& name);

    std::unique_ptr<AppViewEnv> m_view;
    QQuickWindow *m_window = nullptr;
};

void TestDashboardViews::mount(const QString& language, int width) {
    localizationProvider().setLanguage(language);
    QString error;
    m_window = m_view->mount(QSize(width, 800), &error);
    QVERIFY2(m_window, qPrintable(error));
    QTRY_VERIFY(findVisible(m_window->contentItem(), QStringLiteral("dashboardScreen")));
}

// Set KORVALT_SHOT_DIR to keep what the window showed.
void TestDashboardViews::shot(const QString& name) {
    const QString dir = qEnvironmentVariable("KORVALT_SHOT_DIR");
    if (dir.isEmpty()) return;
    QTest::qWait(200);
    m_window->grabWindow().save(dir + u'/' + name + QStringLiteral(".png"));
}

void TestDashboardViews::dashboardAndReports_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestDashboardViews::dashboardAndReports() {
    QFETCH(QString, language);
    givenADay();
    mount(language, 1280);
    QQuickItem *root = m_window->contentItem();
    QTRY_VERIFY(findVisible(root, QStringLiteral("dashboardDeadlines")));
    QVERIFY(findVisible(root, QStringLiteral("dashboardRetainers")));
    QTRY_VERIFY(showsText(root, Localization::text("dashboard.due_soon")));
    const int pending = syncEngineProvider().pendingCount();
    if (pending > 0) {
        QQuickItem *badge = findVisible(root, QStringLiteral("dashboardSyncBadge"));
        QVERIFY(badge);
        QVERIFY(showsText(badge, Formats::number(pending)));
    }
    shot(QStringLiteral("dashboard-") + language);

    // The hours metric opens the reports page.
    clickItem(m_window, findVisible(root, QStringLiteral("metricHours")));
    QTRY_VERIFY(findVisible(root, QStringLiteral("reportsScreen")));
    QTRY_VERIFY(findVisible(root, QStringLiteral("reportsFilterCard")));
    QTRY_VERIFY(showsText(root, QStringLiteral("Home page layout")));
    shot(QStringLiteral("reports-") + language);
}

void TestDashboardViews::statsFollowTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // The boundary itself is the presenter's (isWide); the shell's rail
    // takes part of the window.
    QTest::newRow("wide") << 1280 << 4;
    QTest::newRow("narrow") << 520 << 2;
}

void TestDashboardViews::statsFollowTheWidth() {
    QFETCH(int, width);
    QFETCH(int, columns);
    mount(QStringLiteral("en"), width);
    QQuickItem *stats = findVisible(m_window->contentItem(), QStringLiteral("dashboardStats"));
    QVERIFY(stats);
    QTRY_COMPARE(stats->property("columns").toInt(), columns);
}

QTEST_MAIN(TestDashboardViews)
#include "tst_dashboard_views.moc"
