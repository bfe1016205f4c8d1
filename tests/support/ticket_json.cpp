/*
 * Builds a ticket object for tests; priority and last message time are fixed, the rest are
 * arguments.
 */
#include "support/ticket_json.h"

Json ticketJson(qint64 id, const char *subject, qint64 unread, const char *status) {
    return Json{{"id", id},
                {"subject", subject},
                {"priority", "normal"},
                {"status", status},
                {"last_message_at", "2026-03-01T10:00:00Z"},
                {"unread", unread}};
}
