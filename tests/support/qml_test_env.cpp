/*
 * Captures Qt's messages during a test and sets up its surroundings. The message handler is a
 * plain function without an object, so it reaches the living collector's list through a global;
 * that allows one collector at a time.
 */
#include "support/qml_test_env.h"

#include "core/theme/app_fonts.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
QStringList *g_collected = nullptr;

// Messages of the offscreen platform itself, not of our views.
bool isPlatformNoise(const QString& message) {
    return message.contains(QLatin1String("propagateSizeHints")) ||
           message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
           message.contains(QLatin1String("QStandardPaths"));
}
}  // namespace

WarningCollector::WarningCollector() {
    // The list exists before the handler goes in, and the destructor undoes this in reverse, so
    // the handler finds a list while installed.
    g_collected = new QStringList;
    m_previous = qInstallMessageHandler(&WarningCollector::handler);
}

WarningCollector::~WarningCollector() {
    qInstallMessageHandler(m_previous);
    delete g_collected;
    g_collected = nullptr;
}

QStringList WarningCollector::takeAll() {
    QStringList out = *g_collected;
    g_collected->clear();
    return out;
}

void WarningCollector::handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (isPlatformNoise(message)) return;
    if (g_collected) g_collected->append(message);
    // Kept messages are also printed, since the previous handler no longer gets them.
    fprintf(stderr, "%s\n", qPrintable(message));
}

void prepareQmlTestEnvironment() {
    static bool done = false;
    if (done) return;
    done = true;
    QStandardPaths::setTestModeEnabled(true);
    // The test program's own settings, removed when it ends.
    static const QTemporaryDir settingsDir(QDir::tempPath() +
                                           QStringLiteral("/korvalt-qml-tests-XXXXXX"));
    // setPath affects only QSettings objects created afterwards, so this must run before the first
    // one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    AppFonts::registerAll();
}
