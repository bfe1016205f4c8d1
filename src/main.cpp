#include "app/startup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(Korvalt_CorePlugin)
Q_IMPORT_QML_PLUGIN(KorvaltPlugin)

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
