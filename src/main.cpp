#include "app/startup.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QQuickStyle>
#include "korvalt_qml_plugins.h"

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KORVALT_APP_VERSION));
    // korvalt.desktop: the desktop matches the window to the entry by this name
    // (Wayland's app id) or by the X11 class, the application name.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvalt"));
    // The window's own icon, for a desktop that shows it rather than the entry's.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo.png")));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QGuiApplication::quit);

    Startup startup(&engine);
    startup.start();
    return QGuiApplication::exec();
}
