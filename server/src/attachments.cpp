/*
 * Stores, serves and deletes a user's files, with the metadata in the database and the bytes in
 * the file store under a separate file id. The two cannot change atomically, so the order matters:
 * new bytes are saved before their row is written, and old bytes are removed only after the commit
 * that drops their last reference. The quota counts these files together with ticket images and is
 * checked under the account's row lock. The queries for a single file also filter by user id, so
 * another account's uuid looks like one that does not exist.
 */
#include "attachments.h"

#include "accounts.h"

#include "file_store.h"
#include "http_util.h"
#include "mime_sniffer.h"
#include "router.h"

std::int64_t storedBytes(Connection& db, std::int64_t userId, const std::string& exceptUuid) {
    // SUM over no rows is NULL, hence COALESCE. The outer SELECT has no FROM and so yields exactly
    // one row, even for an account without files.
    Statement query = db.prepare(
        "SELECT (SELECT COALESCE(SUM(size), 0) FROM attachments WHERE user_id = ? AND uuid <> ?) "
        "+ (SELECT COALESCE(SUM(size), 0) FROM ticket_attachments WHERE user_id = ?)");
    query.bind(1, userId).bind(2, exceptUuid).bind(3, userId);
    query.step();
    return query.integer(0);
}

void requireStorageRoom(const ServerContext& context, Connection& db, std::int64_t userId,
                        std::int64_t bytes, const std::string& replacingUuid) {
    const std::int64_t limit = context.config.storageLimitBytes;
    // A limit of 0 or less means no quota. Reaching the limit exactly is allowed: with 104857600
    // as the limit and 104000000 stored, 857600 more bytes pass and 857601 do not. A replaced file
    // is left out of the sum, so only its new size counts.
    if (limit > 0 && storedBytes(db, userId, replacingUuid) + bytes > limit)
        throw HttpError(422, "storage_limit");
}

namespace {

// Works as create and replace in one: a second upload with the same uuid takes over the existing
// row and swaps the file behind it. Everything that can be refused from the request alone is
// checked before a connection is opened.
void uploadAttachment(ServerContext& context, const Request& req, Response& res,
                      const AuthUser& user) {
    const std::string uuid = lowercase(trimmed(formText(req, "uuid").value_or("")));
    if (!isUuid(uuid)) throw HttpError::validation("uuid", "The uuid must be a valid UUID.");
    const std::string owner = lowercase(trimmed(formText(req, "owner_uuid").value_or("")));
    if (!isUuid(owner))
        throw HttpError::validation("owner_uuid", "The owner_uuid must be a valid UUID.");
    const auto part = req.files.find("file");
    if (part == req.files.end()) throw HttpError::validation("file", "The file field is required.");
    const std::string& bytes = part->second.content;
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    if (size > context.config.maxFileBytes) {
        // The body is built by hand because it carries both the code in "message" and a readable
        // text under "errors". The limit is divided as an integer, so 10485760 bytes reads as
        // 10240 kilobytes.
        throw HttpError::withBody(
            422, Json{{"message", "file_too_large"},
                      {"errors",
                       {{"file", Json::array({"The file may not be greater than " +
                                              std::to_string(context.config.maxFileBytes / 1024) +
                                              " kilobytes."})}}}});
    }
    const std::string name = bareFileName(part->second.filename);
    if (isBlockedFile(bytes, name)) throw HttpError(422, "file_type_not_allowed");
    const std::string mime = detectMime(bytes, name);

    auto db = context.db.connect();
    // Cheap refusal before writing the file; checked again under the lock.
    requireStorageRoom(context, *db, user.id, size, uuid);

    // Saved before the transaction begins, so the write lock is not held while the bytes are
    // written and the row never names a file that has yet to be stored.
    const std::string fileId = context.files.save(bytes);
    std::optional<std::string> replaced;
    try {
        Transaction tx(*db, Transaction::Mode::Write);
        // The account's row stays locked to the commit: two uploads of the
        // account, whichever process takes them, check the quota in turn.
        requireUser(*db, user.id);
        requireStorageRoom(context, *db, user.id, size, uuid);
        // The old file id has to be read before the upsert, which overwrites it and would leave
        // the old file without a reference.
        Statement old =
            db->prepare("SELECT file_id FROM attachments WHERE user_id = ? AND uuid = ?");
        old.bind(1, user.id).bind(2, uuid);
        if (old.step()) replaced = old.text(0);
        db->prepare(
              "INSERT INTO attachments (user_id, uuid, owner_uuid, name, mime, size, file_id, "
              "created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, uuid) DO UPDATE "
              "SET owner_uuid = excluded.owner_uuid, name = excluded.name, mime = excluded.mime, "
              "size = excluded.size, file_id = excluded.file_id, created_ms = excluded.created_ms")
            .bind(1, user.id)
            .bind(2, uuid)
            .bind(3, owner)
            .bind(4, name)
            .bind(5, mime)
            .bind(6, size)
            .bind(7, fileId)
            .bind(8, nowMs())
            .run();
        tx.commit();
    } catch (...) {
        // Covers a deleted account, a full quota and a database error alike: no committed row
        // names the new file, so it would stay behind and take up space. The old file is untouched
        // and its row still valid.
        context.files.remove(fileId);
        throw;
    }
    // Waits for the commit: removed any earlier, a failed transaction would leave the old row
    // pointing at a missing file.
    if (replaced) context.files.remove(*replaced);
    sendJson(
        res, 201,
        Json{{"attachment", {{"uuid", uuid}, {"name", name}, {"mime", mime}, {"size", size}}}});
}

void downloadAttachment(ServerContext& context, const Request& req, Response& res,
                        const AuthUser& user) {
    // The uuid is not checked for its form here; text that is no uuid simply matches no row and
    // ends in the same 404.
    const std::string uuid = lowercase(pathText(req, 1));
    auto db = context.db.connect();
    Statement query =
        db->prepare("SELECT name, mime, file_id FROM attachments WHERE user_id = ? AND uuid = ?");
    query.bind(1, user.id).bind(2, uuid);
    if (!query.step()) throw HttpError::notFound();
    auto bytes = context.files.read(query.text(2));
    // A row whose file is gone from the store answers like a missing attachment.
    if (!bytes) throw HttpError::notFound();
    sendFile(res, std::move(*bytes), query.text(1), query.text(0));
}

void removeAttachment(ServerContext& context, const Request& req, Response& res,
                      const AuthUser& user) {
    const std::string uuid = lowercase(pathText(req, 1));
    auto db = context.db.connect();
    Transaction tx(*db, Transaction::Mode::Write);
    // Read before the DELETE, which would lose the file id. Both statements share one write
    // transaction, so no upload can swap the file between them.
    Statement query = db->prepare("SELECT file_id FROM attachments WHERE user_id = ? AND uuid = ?");
    query.bind(1, user.id).bind(2, uuid);
    std::optional<std::string> fileId;
    if (query.step()) fileId = query.text(0);
    db->prepare("DELETE FROM attachments WHERE user_id = ? AND uuid = ?")
        .bind(1, user.id)
        .bind(2, uuid)
        .run();
    tx.commit();
    if (fileId) context.files.remove(*fileId);
    // Deleting an unknown or already deleted uuid gives the same reply, so a client may repeat the
    // request.
    sendJson(res, 200, Json{{"deleted", true}});
}

void storageUsage(ServerContext& context, Response& res, const AuthUser& user) {
    auto db = context.db.connect();
    Json reply = {{"used", storedBytes(*db, user.id)},
                  {"unlimited", context.config.storageLimitBytes <= 0}};
    // "limit" is left out when there is no quota; clients have to look at "unlimited" first.
    if (context.config.storageLimitBytes > 0) reply["limit"] = context.config.storageLimitBytes;
    reply["max_file_bytes"] = context.config.maxFileBytes;
    sendJson(res, 200, reply);
}

std::string percentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // A plain char may be signed, so a byte above 127 could be negative and index outside
        // kHex. As unsigned, the first byte of "é", 0xC3, gives digits 12 and 3, and the whole
        // letter becomes %C3%A9.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '.' || u == '-' || u == '_')
            out.push_back(c);
        else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

}  // namespace

void sendFile(Response& res, std::string bytes, const std::string& mime, const std::string& name) {
    res.status = 200;
    // filename* takes percent-encoded UTF-8, so spaces, quotes, line breaks and letters outside
    // ASCII in the name cannot disturb the header.
    res.set_header("Content-Disposition", "attachment; filename*=UTF-8''" + percentEncoded(name));
    // nosniff holds the browser to the Content-Type given below, and the sandbox policy denies
    // scripts and the site's origin to a file that is opened as a page after all.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "sandbox");
    res.body = std::move(bytes);
    res.set_header("Content-Type", mime);
}

void registerAttachmentRoutes(Router& router) {
    using M = Router::Method;
    // The handlers copy this pointer and run long after this function returns, so the context must
    // outlive the router's use of them.
    ServerContext *c = &router.context();
    router.userRoute(M::Get, "attachments", [c](const Request&, Response& res, const AuthUser& u) {
        storageUsage(*c, res, u);
    });
    router.userRoute(M::Post, "attachments",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         uploadAttachment(*c, req, res, u);
                     });
    // The group captures one path segment, which the handler reads as pathText(req, 1).
    router.userRoute(M::Get, "attachments/([^/]+)",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         downloadAttachment(*c, req, res, u);
                     });
    router.userRoute(M::Delete, "attachments/([^/]+)",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         removeAttachment(*c, req, res, u);
                     });
}
