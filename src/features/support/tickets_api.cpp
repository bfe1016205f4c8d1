/*
 * Translates support-ticket operations into API client calls, and the JSON replies into plain
 * structs. A request coroutine builds its path, awaits the client and, where the JSON matters,
 * passes it to a static parser that checks its shape through RecordJson. New tickets and replies
 * go out as multipart forms, with or without images. Nothing is caught here, so an exception from
 * the client or the parsing reaches whoever awaits the call.
 */
#include "features/support/tickets_api.h"

#include "core/models/date_text.h"
#include "core/models/record_json.h"
#include "core/utils/provider_registry.h"

#include <QMimeDatabase>

namespace {

// "id" is required: any JSON number, cut toward zero.
qint64 requiredId(const Json& map) {
    const auto it = map.find("id");
    // Both whole and fractional numbers pass, so 7.9 gives 7, while a quoted "7", a null or a
    // missing member is reported as an error.
    if (it == map.end() || !it->is_number()) RecordJson::fail("id", "a number");
    return RecordJson::truncatedNumber(map, "id");
}

// A date member is text or absent; text that does not parse gives none.
std::optional<QDateTime> dateTime(const Json& map, const char *key) {
    const std::optional<QString> text = RecordJson::optionalText(map, key);
    if (!text) return std::nullopt;
    auto value = DateText::parse(*text);
    // Converted here so that the calendar day shown is the user's: 23:30 UTC on the 4th becomes
    // 01:30 on the 5th at UTC+2.
    if (value) value = value->toLocalTime();
    return value;
}

// Members that are checked for their type but not kept.
void checkNumber(const Json& map, const char *key) {
    (void)RecordJson::truncatedNumber(map, key);
}

// Returns a reference into the reply, which must therefore outlive its use. A missing key is
// replaced by a null value, so it fails the same object check, under the key's name, as a member
// of the wrong type. That null is static because a reference to a local would dangle.
const Json& member(const Json& reply, const char *key) {
    RecordJson::requireObject(reply, "the reply");
    static const Json missing;
    const auto it = reply.find(key);
    const Json& value = it == reply.end() ? missing : *it;
    RecordJson::requireObject(value, key);
    return value;
}

QString path(qint64 id) {
    return QString::number(id);
}

// Built outside the coroutines: brace lists inside them are not safe with
// every compiler we build with.
MultipartForm createForm(const QString& subject, const QString& category, const QString& priority,
                         const QString& body, const QList<PendingImage>& images) {
    return TicketsApi::form({{QStringLiteral("subject"), subject},
                             {QStringLiteral("category"), category},
                             {QStringLiteral("priority"), priority},
                             {QStringLiteral("body"), body}},
                            images);
}

MultipartForm replyForm(const QString& body, const QList<PendingImage>& images) {
    return TicketsApi::form({{QStringLiteral("body"), body}}, images);
}

}  // namespace

TicketAttachmentInfo TicketAttachmentInfo::fromMap(const Json& map) {
    RecordJson::requireObject(map, "attachment");
    TicketAttachmentInfo info;
    info.id = requiredId(map);
    info.name = RecordJson::text(map, "name");
    info.mime = RecordJson::text(map, "mime");
    // The size is not stored, but a value of the wrong type should show up here like in the
    // members that are.
    checkNumber(map, "size_bytes");
    return info;
}

TicketMessageInfo TicketMessageInfo::fromMap(const Json& map) {
    RecordJson::requireObject(map, "message");
    (void)requiredId(map);
    TicketMessageInfo info;
    info.fromAdmin = RecordJson::boolean(map, "from_admin", false);
    info.body = RecordJson::text(map, "body");
    // Stays empty when the time is absent or does not parse; the message model then shows no date.
    info.createdAt = dateTime(map, "created_at");
    info.attachments = RecordJson::list<TicketAttachmentInfo>(map, "attachments");
    return info;
}

TicketInfo TicketInfo::fromMap(const Json& map) {
    RecordJson::requireObject(map, "ticket");
    TicketInfo info;
    info.id = requiredId(map);
    info.subject = RecordJson::text(map, "subject");
    // A priority or status left out by the server gets a default here, so the labels and the
    // closed check have a value to work with.
    info.priority = RecordJson::text(map, "priority", QStringLiteral("normal"));
    info.status = RecordJson::text(map, "status", QStringLiteral("open"));
    info.lastMessageAt = dateTime(map, "last_message_at");
    info.unread = RecordJson::truncatedNumber(map, "unread");
    (void)RecordJson::text(map, "category", QStringLiteral("other"));
    checkNumber(map, "messages_count");
    return info;
}

// Keeps a callable instead of a client reference. Each request calls it anew, so it uses the
// client that is current at that moment.
TicketsApi::TicketsApi(ClientAccess client) : m_client(std::move(client)) {}

QList<TicketInfo> TicketsApi::ticketsFrom(const Json& reply) {
    RecordJson::requireObject(reply, "the reply");
    return RecordJson::list<TicketInfo>(reply, "tickets");
}

TicketThread TicketsApi::threadFrom(const Json& reply) {
    TicketThread thread;
    // member() also checks that the reply itself is an object, so it comes before the messages are
    // read from it.
    thread.ticket = TicketInfo::fromMap(member(reply, "ticket"));
    thread.messages = RecordJson::list<TicketMessageInfo>(reply, "messages");
    return thread;
}

TicketInfo TicketsApi::createdFrom(const Json& reply) {
    return TicketInfo::fromMap(member(reply, "ticket"));
}

MultipartForm TicketsApi::form(const QList<MultipartForm::Field>& fields,
                               const QList<PendingImage>& images) {
    static const QMimeDatabase mimes;
    MultipartForm form;
    form.fields = fields;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const PendingImage& image = images[i];
        // Judged by the extension alone, as the bytes are in memory and the name need not exist on
        // disk: "cat.png" gives image/png, and an unknown extension is sent as
        // application/octet-stream. The parts are numbered from zero, so two images become
        // images[0] and images[1].
        const QMimeType type = mimes.mimeTypeForFile(image.name, QMimeDatabase::MatchExtension);
        form.files.append(
            {QStringLiteral("images[%1]").arg(i), image.name,
             type.isDefault() ? QByteArray("application/octet-stream") : type.name().toLatin1(),
             image.bytes});
    }
    return form;
}

QCoro::Task<QList<TicketInfo>> TicketsApi::list() {
    const Json reply = co_await m_client().get(QStringLiteral("tickets"));
    co_return ticketsFrom(reply);
}

QCoro::Task<TicketThread> TicketsApi::thread(qint64 ticketId) {
    const Json reply = co_await m_client().get(QStringLiteral("tickets/") + path(ticketId));
    co_return threadFrom(reply);
}

// The parameters are taken by value so that they live in the coroutine frame, whatever the caller
// does with its own copies during the upload.
QCoro::Task<TicketInfo> TicketsApi::create(QString subject, QString category, QString priority,
                                           QString body, QList<PendingImage> images) {
    MultipartForm request = createForm(subject, category, priority, body, images);
    const Json reply = co_await m_client().upload(QStringLiteral("tickets"), std::move(request));
    co_return createdFrom(reply);
}

// Uses the multipart upload even without images. The server's answer is dropped, so a caller that
// wants to show the new message has to fetch the thread again.
QCoro::Task<void> TicketsApi::reply(qint64 ticketId, QString body, QList<PendingImage> images) {
    MultipartForm request = replyForm(body, images);
    co_await m_client().upload(
        QStringLiteral("tickets/") + path(ticketId) + QStringLiteral("/messages"),
        std::move(request));
}

QCoro::Task<void> TicketsApi::close(qint64 ticketId) {
    co_await m_client().post(QStringLiteral("tickets/") + path(ticketId) +
                             QStringLiteral("/close"));
}

QCoro::Task<QByteArray> TicketsApi::attachmentBytes(qint64 attachmentId) {
    // Fetches raw bytes, so no JSON parsing is involved.
    co_return co_await m_client().downloadBytes(QStringLiteral("tickets/attachments/") +
                                                path(attachmentId));
}

TicketsApi& ticketsApiProvider() {
    static std::unique_ptr<TicketsApi> slot;
    // The factory gives TicketsApi a lambda that looks up the API client on each call, so creating
    // this object does not yet need the client.
    return Providers::instance(slot, [] {
        return std::make_unique<TicketsApi>([]() -> ApiClient& { return apiClientProvider(); });
    });
}
