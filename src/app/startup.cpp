#include "app/startup.h"

#include "core/screens/screen_call.h"
#include "core/utils/logging.h"

#include "core/db/local_store.h"
#include "core/db/trusted_clock.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/shared/core_wiring.h"
#include "core/theme/app_fonts.h"
#include "core/utils/formats.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

Startup::Startup(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine) {}

Startup::~Startup() {
    delete m_root.data();
}

void Startup::start() {
    ScreenCall::start(this, run(), "start-up");
}

QCoro::Task<void> Startup::run() {
    static bool once = false;
    if (!once) {
        // Before the store's dates are read: each is converted to local time.
        LocalZone::pin();
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            // The user may have moved to another zone while the app was away.
            connect(app, &QGuiApplication::applicationStateChanged, app,
                    [](Qt::ApplicationState state) {
                        if (state == Qt::ApplicationActive) LocalZone::refresh();
                    });
        }
        AppFonts::registerAll();
        // Amounts are grouped with the number symbols the system reported at start.
        Formats::setSystemLocale(QLocale::system());
        wireCore();
        once = true;
    }
    localizationProvider().init();

    QString error;
    try {
        co_await LocalStore::init();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (!error.isNull()) {
        qCDebug(lcApp).noquote() << "local store failed to open:" << error;
        m_failed = true;
        mount(kErrorUrl, {{QStringLiteral("errorText"), error}});
        co_return;
    }

    TrustedClock::init();
    m_failed = false;
    mount(kAppUrl, {});
}

void Startup::mount(const QUrl& url, const QVariantMap& properties) {
    // The old root may be the one whose button asked for this start-up.
    if (m_root) {
        m_root->setProperty("visible", false);
        m_root->deleteLater();
    }
    QQmlComponent component(m_engine, url);
    QObject *root = component.createWithInitialProperties(properties);
    if (!root) {
        qCWarning(lcApp).noquote() << "cannot create" << url.toString() << component.errorString();
        return;
    }
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    m_root = root;
    if (m_failed)
        connect(root, SIGNAL(retryRequested()), this, SLOT(start()), Qt::QueuedConnection);
    emit mounted();
}

#include "moc_startup.cpp"
