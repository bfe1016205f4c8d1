#pragma once

#include "core/attachments/attachment_service.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A pick that answers with a file of these bytes, as the user's choice would.
[[nodiscard]] AttachmentService::Pick picking(QByteArray bytes,
                                              QString name = QStringLiteral("notes.txt"));

// The error of the AttachmentException the action throws; aborts the test
// run when it throws none.
[[nodiscard]] AttachmentError errorOf(const std::function<void()>& action);
