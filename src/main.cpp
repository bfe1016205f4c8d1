#include "app/startup.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include "korvalt_qml_plugins.h"

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationName(QStringLiteral("Korvalt"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KORVALT_APP_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("korvalt"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QGuiApplication::quit);

    Startup startup(&engine);
    startup.start();
    return QGuiApplication::exec();
}
