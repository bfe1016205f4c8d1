/*
 * Stands in for the user's file choice with bytes held in memory, and turns a thrown attachment
 * exception into its error value.
 */
#include "support/attachment_helpers.h"

AttachmentService::Pick picking(QByteArray bytes, QString name) {
    return [bytes, name]() -> QCoro::Task<std::optional<AttachmentFile>> {
        AttachmentFile file;
        file.name = name;
        file.size = [bytes]() -> QCoro::Task<qint64> { co_return bytes.size(); };
        file.read = [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
        co_return file;
    };
}

AttachmentError errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AttachmentException& e) {
        return e.error();
    }
    // qFatal does not return, so this path needs no value.
    qFatal("no AttachmentException");
}
