#pragma once

#include "database.h"
#include "http_util.h"

#include <cstdint>
#include <string>

class Router;

// Support tickets: list, open, read a conversation, reply, close, and the
// files attached to messages (tickets, tickets/<id>, tickets/<id>/messages,
// tickets/<id>/close, tickets/attachments/<id>).
void registerTicketRoutes(Router& router);

// Staff's answer to a ticket, for the admin command line: the ticket becomes
// "answered" and counts one more unread message. False when there is no such
// ticket.
bool addStaffReply(Connection& db, std::int64_t ticketId, const std::string& body);

constexpr std::size_t kMaxTicketBodyChars = 5000;
