/*
 * Turns attachment records and errors into what the interface shows, and converts records to and
 * from variant maps. The MIME type decides the kind and the kind decides the icon, so a new kind
 * needs a branch in both functions or it falls back to the plain file icon.
 */
#include "core/attachments/attachment_fields.h"

#include "core/l10n/localization.h"
#include "core/utils/formats.h"

QString attachmentErrorMessage(AttachmentError error) {
    switch (error) {
        case AttachmentError::tooLarge:
            return Localization::text("tasks.attachment_too_large",
                                      {{QStringLiteral("mb"), attachmentLimitMb()}});
        case AttachmentError::storageFull:
            return Localization::text("tasks.attachment_storage_full");
        case AttachmentError::blockedType:
            return Localization::text("tasks.attachment_type_blocked");
        case AttachmentError::pickFailed:
            return Localization::text("tasks.attachment_pick_failed");
        case AttachmentError::serverUnavailable:
            return Localization::text("tasks.attachment_server_unavailable");
        case AttachmentError::network:
            return Localization::text("tasks.attachment_failed");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new error lacks a case.
    return Localization::text("tasks.attachment_failed");
}

QString attachmentLimitMb() {
    // Whole-number division: a limit of 10.5 MiB would show as 10.
    return Formats::number(AttachmentService::kMaxUploadBytes / (1024 * 1024));
}

// The first match wins, so the order matters. The archive, word and sheet tests look anywhere in
// the type: "application/x-zip-compressed" is an archive and "application/vnd.ms-excel" a
// document. An empty or unknown type ends as "file".
QString attachmentKind(const TaskAttachment& a) {
    const QString& mime = a.mime;
    if (a.isImage()) return QStringLiteral("image");
    if (mime == u"application/pdf") return QStringLiteral("pdf");
    if (mime.contains(u"zip") || mime.contains(u"rar")) return QStringLiteral("archive");
    if (mime.startsWith(u"audio/")) return QStringLiteral("audio");
    if (mime.startsWith(u"video/")) return QStringLiteral("video");
    if (mime.startsWith(u"text/") || mime.contains(u"word") || mime.contains(u"sheet") ||
        mime.contains(u"excel"))
        return QStringLiteral("document");
    return QStringLiteral("file");
}

QString attachmentIcon(const TaskAttachment& a) {
    const QString kind = attachmentKind(a);
    if (kind == u"image") return QStringLiteral("image");
    if (kind == u"pdf") return QStringLiteral("picture_as_pdf");
    if (kind == u"archive") return QStringLiteral("folder_zip");
    if (kind == u"audio") return QStringLiteral("music_note");
    if (kind == u"video") return QStringLiteral("movie");
    if (kind == u"document") return QStringLiteral("description");
    return QStringLiteral("insert_drive_file");
}

// Only these four fields travel; the keys must match those attachmentFromMap reads.
QVariantMap attachmentToMap(const TaskAttachment& a) {
    return {{QStringLiteral("uuid"), a.uuid},
            {QStringLiteral("name"), a.name},
            {QStringLiteral("mime"), a.mime},
            {QStringLiteral("size"), a.size}};
}

TaskAttachment attachmentFromMap(const QVariantMap& map) {
    TaskAttachment a;
    a.uuid = map.value(QStringLiteral("uuid")).toString();
    a.name = map.value(QStringLiteral("name")).toString();
    // A missing key gives an invalid variant, which fails the type test and leaves the record's
    // own default in place.
    if (const QVariant mime = map.value(QStringLiteral("mime"));
        mime.typeId() == QMetaType::QString)
        a.mime = mime.toString();
    a.size = map.value(QStringLiteral("size")).toLongLong();
    return a;
}
