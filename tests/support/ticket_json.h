#pragma once

#include "core/models/stored_record.h"

#include <QtGlobal>

// A ticket of the list as the server sends it.
[[nodiscard]] Json ticketJson(qint64 id, const char *subject = "Help", qint64 unread = 0,
                              const char *status = "open");
