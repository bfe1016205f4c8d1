#pragma once

#include "core/attachments/attachment_service.h"
#include "core/models/models.h"

#include <QString>
#include <QVariantMap>

// What views show of an attachment and how it travels to and from them.
[[nodiscard]] QString attachmentErrorMessage(AttachmentError error);
// The largest upload in whole MiB, in the interface's digits ("10", "۱۰").
[[nodiscard]] QString attachmentLimitMb();
// The icon name of a file kind: image, pdf, archive, audio, video,
// document or file.
[[nodiscard]] QString attachmentKind(const TaskAttachment& attachment);
// Its Material icon.
[[nodiscard]] QString attachmentIcon(const TaskAttachment& attachment);

[[nodiscard]] QVariantMap attachmentToMap(const TaskAttachment& attachment);
// Fields missing or of the wrong type give the record's defaults.
[[nodiscard]] TaskAttachment attachmentFromMap(const QVariantMap& map);
