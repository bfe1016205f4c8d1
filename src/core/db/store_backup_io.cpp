/*
 * Keeps one JSON backup file per box in the directory given to init(), which must run first
 * because each path is built from s_docs. write() and read() throw when the file cannot be written
 * or opened, so a caller can tell a failed backup from an absent one.
 */
#include "core/db/store_backup_io.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

void StoreBackupIo::init(const QString& dataDir) {
    s_docs = dataDir;
}

QString StoreBackupIo::pathFor(const QString& box) {
    return s_docs + QStringLiteral("/korvalt_migrating_") + box + QStringLiteral(".json");
}

void StoreBackupIo::write(const QString& box, const QByteArray& text) {
    // QSaveFile flushes to disk and renames over the old file on commit.
    QSaveFile file(pathFor(box));
    // Until commit() succeeds the bytes sit in a temporary file, so a failure here leaves an
    // earlier backup intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        throw std::runtime_error("cannot write the backup " + pathFor(box).toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

std::optional<QByteArray> StoreBackupIo::read(const QString& box) {
    QFile file(pathFor(box));
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the backup " + pathFor(box).toStdString());
    }
    return file.readAll();
}

void StoreBackupIo::remove(const QString& box) {
    QFile file(pathFor(box));
    // A backup that is already gone counts as removed.
    if (file.exists() && !file.remove()) {
        throw std::runtime_error("cannot delete the backup " + pathFor(box).toStdString());
    }
}
