#include "support/app_view_env.h"

#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/widgets/popup_registry.h"
#include "support/qml_ui.h"

#include <QQmlEngine>
#include <QQuickWindow>

AppViewEnv::AppViewEnv(std::shared_ptr<HttpTransport> transport)
    : m_client(std::make_unique<ClientEnv>(std::move(transport))) {
    Reminders::resetForTesting();
    m_notifications = &FakeLocalNotifications::install();
    RemindersEnabled::markPrompted();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

AppViewEnv::~AppViewEnv() {
    popupRegistryProvider().closeAll();
    m_window.reset();
    m_engine.reset();
    m_client.reset();
    LocalNotifications::setInstance(nullptr);
    Reminders::resetForTesting();
}

QQuickWindow *AppViewEnv::mount(QSize size, QString *error) {
    m_window.reset(mountApp(m_engine.get(), size, error));
    return m_window.get();
}
