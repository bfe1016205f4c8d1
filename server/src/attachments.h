#pragma once

#include "http_message.h"

#include <string>

class Router;

// Task files: upload (POST attachments), download and delete
// (attachments/<uuid>) and the account's storage usage (GET attachments).
void registerAttachmentRoutes(Router& router);

// Sends stored bytes as a download that a browser would not render inline.
void sendFile(Response& res, std::string bytes, const std::string& mime, const std::string& name);
