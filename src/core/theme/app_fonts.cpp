/*
 * Loads the .ttf and .woff2 files directly inside the embedded font folder into Qt's application
 * font database and counts the failures.
 */
#include "core/theme/app_fonts.h"

#include "core/utils/logging.h"

#include <QDirIterator>
#include <QFontDatabase>

int AppFonts::registerAll() {
    int failures = 0;
    QDirIterator it(QStringLiteral(":/assets/fonts"),
                    {QStringLiteral("*.ttf"), QStringLiteral("*.woff2")});
    while (it.hasNext()) {
        const QString path = it.next();
        // A negative id means failure; the loop carries on.
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qCDebug(lcApp) << "font failed to load:" << path;
            ++failures;
        }
    }
    return failures;
}
