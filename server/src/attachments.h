#pragma once

#include "http_message.h"

#include <cstdint>
#include <string>

class Connection;
class Router;
struct ServerContext;

// Task files: upload (POST attachments), download and delete
// (attachments/<uuid>) and the account's storage usage (GET attachments).
void registerAttachmentRoutes(Router& router);

// The bytes an account stores against its quota: task files and ticket
// images (the storage usage reports the sum), leaving out the task file
// `exceptUuid` that an upload replaces.
std::int64_t storedBytes(Connection& db, std::int64_t userId, const std::string& exceptUuid = {});

// 422 "storage_limit" when `bytes` more would take the account over the
// quota. Inside a write transaction, after requireUser, so that two uploads
// of one account check in turn.
void requireStorageRoom(const ServerContext& context, Connection& db, std::int64_t userId,
                        std::int64_t bytes, const std::string& replacingUuid = {});

// Sends stored bytes as a download that a browser would not render inline.
void sendFile(Response& res, std::string bytes, const std::string& mime, const std::string& name);
