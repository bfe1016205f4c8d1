/*
 * Resolves the directory the store lives in, creates it for the owner alone, and derives from it
 * the keychain service name.
 */
#include "core/db/data_directory.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

QString DataDirectory::path() {
    const QString overridden = qEnvironmentVariable("KORVALT_DATA_DIR");
    if (!overridden.isEmpty()) return QDir(overridden).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void DataDirectory::ensure(const QString& path) {
    if (!QDir().mkpath(path)) {
        throw std::runtime_error("cannot create the data directory " + path.toStdString());
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString DataDirectory::keychainService(const QString& path) {
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // QDir equality ignores differences of spelling such as a trailing slash, so the default
    // directory written that way keeps the plain name.
    if (QDir(path) == QDir(standard)) return QStringLiteral("Korvalt");
    return QStringLiteral("Korvalt (%1)").arg(QDir(path).absolutePath());
}
