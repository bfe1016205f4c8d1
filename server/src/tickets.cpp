/*
 * Serves a signed-in user's support tickets over HTTP and adds staff's answers to them. Each route
 * handler opens its own connection, and the ones that change rows do so in a write transaction. A
 * new ticket or reply has its form checked first, then its image files are written, then its rows
 * are inserted in one transaction. The JSON answer is built before the commit, from the rows as
 * just written, and sent after it. StoredImages ties files to rows: it deletes the files again
 * unless the handler sets kept after the commit.
 */
#include "tickets.h"

#include "accounts.h"
#include "attachments.h"
#include "file_store.h"
#include "mime_sniffer.h"
#include "router.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kMaxSubjectChars = 160;
// formImages reads the index as a single digit and spells out 3 in its error texts, so a change
// here has to be carried there too.
constexpr int kMaxImages = 3;
// Compared exactly after trimming: "billing" passes, "Billing" is refused.
constexpr std::array kCategories = {"technical", "billing", "suggestion", "other"};
constexpr std::array kPriorities = {"low", "normal", "high"};

struct Image {
    std::string name;
    std::string mime;
    std::string bytes;
};

template <std::size_t N>
bool oneOf(const std::string& value, const std::array<const char *, N>& allowed) {
    // With a std::string on the left, == compares characters; two plain pointers would compare
    // addresses.
    return std::find_if(allowed.begin(), allowed.end(),
                        [&](const char *a) { return value == a; }) != allowed.end();
}

// Returns the trimmed value. A field that is missing and one that holds only blanks end in the
// same "required" error.
std::string requiredFormText(const Request& req, const char *field, std::size_t maxChars) {
    const std::string value = trimmed(formText(req, field).value_or(""));
    if (value.empty())
        throw HttpError::validation(field, std::string("The ") + field + " field is required.");
    // This comes before the length check because utf8Length counts correctly only in valid UTF-8.
    if (!isStorableText(value))
        throw HttpError::validation(field, std::string("The ") + field + " must be text.");
    // The limit is in code points, not bytes: a subject of 160 two-byte letters takes 320 bytes
    // and still passes.
    if (utf8Length(value) > maxChars)
        throw HttpError::validation(field, std::string("The ") + field +
                                               " may not be greater than " +
                                               std::to_string(maxChars) + " characters.");
    return value;
}

// The form's images[0] to images[2], each a picture of an allowed type and size.
std::vector<Image> formImages(ServerContext& context, const Request& req) {
    // Each image carries its index from the field name, since the order of the parts need not be
    // the order of the indexes.
    std::vector<std::pair<int, Image>> found;
    for (const auto& [field, part] : req.files) {
        // The loose prefix is deliberate in effect: a name such as "images[7]" or "imagesX" gets
        // past it and is refused below, while files under unrelated names are ignored.
        if (field.rfind("images", 0) != 0) continue;
        // Parts may repeat a name; the cap is on images, not on names.
        if (found.size() >= static_cast<std::size_t>(kMaxImages))
            throw HttpError::validation("images", "At most 3 images may be attached.");
        // "images[0]" to "images[2]", read by hand: a regular expression
        // would recurse once a character over a name the client chose.
        if (field.size() != 9 || field.compare(0, 7, "images[") != 0 || field[8] != ']' ||
            field[7] < '0' || field[7] >= '0' + kMaxImages)
            throw HttpError::validation("images", "At most 3 images may be attached.");
        // For "images[2]" this gives '2' - '0' = 2, and errors about that picture are reported
        // under "images.2".
        const int index = field[7] - '0';
        const std::string key = "images." + std::to_string(index);
        if (static_cast<std::int64_t>(part.content.size()) > context.config.maxTicketImageBytes)
            throw HttpError::validation(key, "The image may not be greater than 4096 kilobytes.");
        // The same bare name goes to the type check, the MIME detection and the stored row, so all
        // three work from one value.
        const std::string name = bareFileName(part.filename);
        if (!isTicketImage(part.content, name))
            throw HttpError::validation(
                key, "The image must be a file of type: jpg, jpeg, png, webp, heic, heif, gif.");
        found.emplace_back(index, Image{name, detectMime(part.content, name), part.content});
    }
    // Stable, so parts that share an index keep their request order: images[2], images[0],
    // images[0] become the first 0, the second 0, then 2.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Image> images;
    for (auto& [index, image] : found) images.push_back(std::move(image));
    return images;
}

// The id must be one the caller has already found or inserted, as the result of step is not looked
// at. The message count is taken at the time of the call, so handlers that add a message call this
// afterwards.
Json ticketJson(Connection& db, std::int64_t ticketId) {
    Statement query = db.prepare(
        "SELECT id, subject, category, priority, status, last_message_ms, unread, "
        "(SELECT COUNT(*) FROM ticket_messages m WHERE m.ticket_id = t.id) "
        "FROM tickets t WHERE id = ?");
    query.bind(1, ticketId);
    query.step();
    return Json{{"id", query.integer(0)},     {"subject", query.text(1)},
                {"category", query.text(2)},  {"priority", query.text(3)},
                {"status", query.text(4)},    {"last_message_at", isoUtc(query.integer(5))},
                {"unread", query.integer(6)}, {"messages_count", query.integer(7)}};
}

// Expects a statement already standing on a row, with the columns id, from_admin, body and
// created_ms in that order. It reads the row without stepping, so the caller's loop stays in
// charge of moving on.
Json messageJson(Connection& db, Statement& message) {
    const std::int64_t id = message.integer(0);
    // Starts as an explicit array so that a message without files answers [] and not null.
    Json attachments = Json::array();
    Statement files = db.prepare(
        "SELECT id, name, mime, size FROM ticket_attachments WHERE message_id = ? ORDER BY id");
    files.bind(1, id);
    while (files.step()) {
        attachments.push_back({{"id", files.integer(0)},
                               {"name", files.text(1)},
                               {"mime", files.text(2)},
                               {"size_bytes", files.integer(3)}});
    }
    return Json{{"id", id},
                {"from_admin", message.integer(1) != 0},
                {"body", message.text(2)},
                {"created_at", isoUtc(message.integer(3))},
                {"attachments", attachments}};
}

// Fetches one message with the column order the overload above relies on; the id must exist.
Json messageJson(Connection& db, std::int64_t messageId) {
    Statement message =
        db.prepare("SELECT id, from_admin, body, created_ms FROM ticket_messages WHERE id = ?");
    message.bind(1, messageId);
    message.step();
    return messageJson(db, message);
}

// The ticket's id when it belongs to the user; 404 otherwise, whoever owns it.
std::int64_t ownTicket(Connection& db, const Request& req, const AuthUser& user) {
    const std::string text = req.matches[1].str();
    // The route pattern lets through digits of any number. Eighteen of them reach at most
    // 999999999999999999, which fits 64 bits, while nineteen could make std::stoll throw
    // out_of_range instead of giving a 404.
    if (text.size() > 18) throw HttpError::notFound();
    const std::int64_t id = static_cast<std::int64_t>(std::stoll(text));
    Statement query = db.prepare("SELECT 1 FROM tickets WHERE id = ? AND user_id = ?");
    query.bind(1, id).bind(2, user.id);
    if (!query.step()) throw HttpError::notFound();
    return id;
}

// Images count against the account's storage quota like task files.
std::int64_t imageBytes(const std::vector<Image>& images) {
    std::int64_t total = 0;
    for (const Image& image : images) total += static_cast<std::int64_t>(image.bytes.size());
    return total;
}

// Stores the images' files first (outside any lock), then returns a function
// that records them for the message inside the caller's transaction.
struct StoredImages {
    ServerContext& context;
    std::vector<std::pair<Image, std::string>> files;  // image and its stored id
    std::int64_t bytes = 0;
    // Set by the handler only once the commit has succeeded; until then the files count as
    // unclaimed.
    bool kept = false;

    // The total is taken in the initialiser list, while images still holds its contents; the loop
    // below moves them out one by one.
    StoredImages(ServerContext& c, std::vector<Image> images)
        : context(c), bytes(imageBytes(images)) {
        for (Image& image : images) {
            // Saved before the moves in the next statement, which empty the image.
            std::string id = context.files.save(image.bytes);
            files.emplace_back(std::move(image), std::move(id));
        }
    }
    // Runs on every way out of a handler, including a throw from the quota check or an insert.
    // Handlers declare this object before their Transaction, so the transaction is destroyed first
    // and the files are removed after it.
    ~StoredImages() {
        if (!kept) {
            for (const auto& [image, id] : files) context.files.remove(id);
        }
    }
    // Call it after the message row exists and inside the same transaction, so that a refusal for
    // lack of room also undoes the ticket or message.
    void attach(Connection& db, std::int64_t messageId, std::int64_t ticketId,
                std::int64_t userId) {
        // Checked ahead of the inserts, while bytes is still room to be added and not yet part of
        // what is recorded.
        requireStorageRoom(context, db, userId, bytes);
        for (const auto& [image, id] : files) {
            db.prepare(
                  "INSERT INTO ticket_attachments (message_id, ticket_id, user_id, name, mime, "
                  "size, file_id) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)")
                .bind(1, messageId)
                .bind(2, ticketId)
                .bind(3, userId)
                .bind(4, image.name)
                .bind(5, image.mime)
                .bind(6, static_cast<std::int64_t>(image.bytes.size()))
                .bind(7, id)
                .run();
        }
    }
};

// Inserts the message row alone. Bringing the ticket's status, unread count and last_message_ms in
// line is left to the caller, which passes the same now for both.
std::int64_t addMessage(Connection& db, std::int64_t ticketId, bool fromAdmin,
                        const std::string& body, std::int64_t now) {
    Statement insert = db.prepare(
        "INSERT INTO ticket_messages (ticket_id, from_admin, body, created_ms) VALUES (?, ?, ?, "
        "?) RETURNING id");
    insert.bind(1, ticketId).bind(2, fromAdmin).bind(3, body).bind(4, now);
    insert.step();
    const std::int64_t id = insert.integer(0);
    // The step left the statement on its returned row. The id is read first, then the statement is
    // ended before more work and the commit follow on this connection.
    insert.reset();
    return id;
}

void listTickets(ServerContext& context, Response& res, const AuthUser& user) {
    auto db = context.db.connect();
    Json tickets = Json::array();
    // Latest activity first; the id settles the order of tickets whose last messages share a
    // millisecond.
    Statement query = db->prepare(
        "SELECT id FROM tickets WHERE user_id = ? ORDER BY last_message_ms DESC, id DESC");
    query.bind(1, user.id);
    while (query.step()) tickets.push_back(ticketJson(*db, query.integer(0)));
    sendJson(res, 200, Json{{"tickets", tickets}});
}

void showThread(ServerContext& context, const Request& req, Response& res, const AuthUser& user) {
    auto db = context.db.connect();
    // A write transaction although this is a GET, because opening the thread clears the unread
    // count.
    Transaction tx(*db, Transaction::Mode::Write);
    const std::int64_t id = ownTicket(*db, req, user);
    // Reading the conversation is what marks staff's answers read.
    db->prepare("UPDATE tickets SET unread = 0 WHERE id = ?").bind(1, id).run();
    Json messages = Json::array();
    Statement query = db->prepare(
        "SELECT id, from_admin, body, created_ms FROM ticket_messages WHERE ticket_id = ? ORDER BY "
        "created_ms, id");
    query.bind(1, id);
    while (query.step()) messages.push_back(messageJson(*db, query));
    // Built after the update, so the ticket in the answer already shows unread as 0.
    const Json reply = {{"ticket", ticketJson(*db, id)}, {"messages", messages}};
    tx.commit();
    sendJson(res, 200, reply);
}

void createTicket(ServerContext& context, const Request& req, Response& res, const AuthUser& user) {
    const std::string subject = requiredFormText(req, "subject", kMaxSubjectChars);
    const std::string category = trimmed(formText(req, "category").value_or(""));
    // A missing category has become "" by now, which is not in the list, so the field is required
    // without a separate check. Priority works the same way.
    if (!oneOf(category, kCategories))
        throw HttpError::validation("category", "The selected category is invalid.");
    const std::string priority = trimmed(formText(req, "priority").value_or(""));
    if (!oneOf(priority, kPriorities))
        throw HttpError::validation("priority", "The selected priority is invalid.");
    const std::string body = requiredFormText(req, "body", kMaxTicketBodyChars);
    std::vector<Image> found = formImages(context, req);

    auto db = context.db.connect();
    // Cheap refusal before writing the files; checked again under the lock.
    requireStorageRoom(context, *db, user.id, imageBytes(found));
    // Takes over the images, so found must not be used past this point; the size check above had
    // to come first.
    StoredImages images(context, std::move(found));
    Transaction tx(*db, Transaction::Mode::Write);
    requireUser(*db, user.id);
    // One timestamp serves the ticket and its first message, so last_message_ms equals that
    // message's created_ms.
    const std::int64_t now = nowMs();
    Statement insert = db->prepare(
        "INSERT INTO tickets (user_id, subject, category, priority, status, unread, created_ms, "
        "last_message_ms) VALUES (?, ?, ?, ?, 'open', 0, ?, ?) RETURNING id");
    insert.bind(1, user.id)
        .bind(2, subject)
        .bind(3, category)
        .bind(4, priority)
        .bind(5, now)
        .bind(6, now);
    insert.step();
    const std::int64_t ticketId = insert.integer(0);
    insert.reset();
    const std::int64_t messageId = addMessage(*db, ticketId, false, body, now);
    images.attach(*db, messageId, ticketId, user.id);
    const Json reply = {{"ticket", ticketJson(*db, ticketId)}};
    tx.commit();
    // Set earlier, a failed commit would leave files that no row names; left out, the destructor
    // would delete files that committed rows point to.
    images.kept = true;
    sendJson(res, 201, reply);
}

void replyToTicket(ServerContext& context, const Request& req, Response& res,
                   const AuthUser& user) {
    const std::string body = requiredFormText(req, "body", kMaxTicketBodyChars);
    auto db = context.db.connect();
    {
        // 404 before any file is written for somebody else's ticket.
        ownTicket(*db, req, user);
    }
    std::vector<Image> found = formImages(context, req);
    requireStorageRoom(context, *db, user.id, imageBytes(found));
    StoredImages images(context, std::move(found));
    Transaction tx(*db, Transaction::Mode::Write);
    requireUser(*db, user.id);
    // Asked again inside the transaction, since the first check ran before the files were written
    // and the ticket could have changed meanwhile.
    const std::int64_t ticketId = ownTicket(*db, req, user);
    const std::int64_t now = nowMs();
    const std::int64_t messageId = addMessage(*db, ticketId, false, body, now);
    images.attach(*db, messageId, ticketId, user.id);
    // The user's word reopens a closed ticket and waits for staff again.
    db->prepare("UPDATE tickets SET status = 'open', last_message_ms = ? WHERE id = ?")
        .bind(1, now)
        .bind(2, ticketId)
        .run();
    // Read after the attachments and the update, so the answer carries the new files, the open
    // status and the raised message count.
    const Json answer = {{"ticket", ticketJson(*db, ticketId)},
                         {"reply", messageJson(*db, messageId)}};
    tx.commit();
    images.kept = true;
    sendJson(res, 201, answer);
}

// Closing a ticket twice gives the same answer as once. last_message_ms is left alone, so the
// ticket keeps its place in the list, and a later reply opens it again.
void closeTicket(ServerContext& context, const Request& req, Response& res, const AuthUser& user) {
    auto db = context.db.connect();
    Transaction tx(*db, Transaction::Mode::Write);
    const std::int64_t id = ownTicket(*db, req, user);
    db->prepare("UPDATE tickets SET status = 'closed' WHERE id = ?").bind(1, id).run();
    const Json answer = {{"ticket", ticketJson(*db, id)}};
    tx.commit();
    sendJson(res, 200, answer);
}

void downloadTicketFile(ServerContext& context, const Request& req, Response& res,
                        const AuthUser& user) {
    const std::string text = req.matches[1].str();
    if (text.size() > 18) throw HttpError::notFound();
    auto db = context.db.connect();
    // The attachment row holds its owner's id, so ownership is settled here without a look at the
    // ticket, and another user's file answers like one that does not exist.
    Statement query = db->prepare(
        "SELECT name, mime, file_id FROM ticket_attachments WHERE id = ? AND user_id = ?");
    query.bind(1, static_cast<std::int64_t>(std::stoll(text))).bind(2, user.id);
    if (!query.step()) throw HttpError::notFound();
    auto bytes = context.files.read(query.text(2));
    // The row was found but the store has no bytes for it; the client sees the same 404.
    if (!bytes) throw HttpError::notFound();
    sendFile(res, std::move(*bytes), query.text(1), query.text(0));
}

}  // namespace

// Runs in its own transaction and returns false before anything is written when the ticket is not
// there. A closed ticket becomes "answered" too.
bool addStaffReply(Connection& db, std::int64_t ticketId, const std::string& body) {
    Transaction tx(db, Transaction::Mode::Write);
    Statement query = db.prepare("SELECT 1 FROM tickets WHERE id = ?");
    query.bind(1, ticketId);
    if (!query.step()) return false;
    const std::int64_t now = nowMs();
    addMessage(db, ticketId, true, body, now);
    // The count adds up until the user opens the thread: two answers in a row give 2, and
    // showThread sets it back to 0.
    db.prepare(
          "UPDATE tickets SET status = 'answered', unread = unread + 1, last_message_ms = ? WHERE "
          "id = ?")
        .bind(1, now)
        .bind(2, ticketId)
        .run();
    tx.commit();
    return true;
}

void registerTicketRoutes(Router& router) {
    using M = Router::Method;
    // The handlers keep this pointer, so the context has to live as long as the routes can be
    // called.
    ServerContext *c = &router.context();
    router.userRoute(M::Get, "tickets", [c](const Request&, Response& res, const AuthUser& u) {
        listTickets(*c, res, u);
    });
    router.userRoute(M::Post, "tickets", [c](const Request& req, Response& res, const AuthUser& u) {
        createTicket(*c, req, res, u);
    });
    // The group is what the handler reads as matches[1], and its digits are what std::stoll relies
    // on. "attachments" is no number, so this path cannot be taken for a ticket id.
    router.userRoute(M::Get, "tickets/attachments/([0-9]+)",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         downloadTicketFile(*c, req, res, u);
                     });
    router.userRoute(
        M::Get, "tickets/([0-9]+)",
        [c](const Request& req, Response& res, const AuthUser& u) { showThread(*c, req, res, u); });
    router.userRoute(M::Post, "tickets/([0-9]+)/messages",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         replyToTicket(*c, req, res, u);
                     });
    router.userRoute(M::Post, "tickets/([0-9]+)/close",
                     [c](const Request& req, Response& res, const AuthUser& u) {
                         closeTicket(*c, req, res, u);
                     });
}
