#pragma once

#include "core/api/api_client.h"
#include "core/models/stored_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A file attached to a ticket message.
struct TicketAttachmentInfo {
    qint64 id = 0;
    QString name;
    QString mime;

    // Throws RecordTypeError for an object of another shape.
    [[nodiscard]] static TicketAttachmentInfo fromMap(const Json& map);
    bool operator==(const TicketAttachmentInfo&) const = default;
};

// One message of a ticket's conversation; fromAdmin marks support staff.
struct TicketMessageInfo {
    bool fromAdmin = false;
    QString body;
    std::optional<QDateTime> createdAt;
    QList<TicketAttachmentInfo> attachments;

    [[nodiscard]] static TicketMessageInfo fromMap(const Json& map);
};

// A ticket as the list and the conversation header show it. priority and
// status are the server's texts as sent.
struct TicketInfo {
    qint64 id = 0;
    QString subject;
    QString priority = QStringLiteral("normal");
    QString status = QStringLiteral("open");
    std::optional<QDateTime> lastMessageAt;
    qint64 unread = 0;

    [[nodiscard]] bool isClosed() const { return status == QLatin1String("closed"); }

    [[nodiscard]] static TicketInfo fromMap(const Json& map);
};

// A ticket with its messages in the order the server sent them.
struct TicketThread {
    TicketInfo ticket;
    QList<TicketMessageInfo> messages;
};

// An image picked for a new ticket or a reply, not yet sent.
struct PendingImage {
    QString name;
    QByteArray bytes;
    bool operator==(const PendingImage&) const = default;
};

// The server's support tickets. Tickets are neither stored nor synced: the
// screens read them afresh each time. Failures of a request arrive as the
// client's ApiException; a reply of another shape fails the whole call with
// RecordTypeError and no partial result.
class TicketsApi {
  public:
    using ClientAccess = std::function<ApiClient&()>;

    explicit TicketsApi(ClientAccess client);

    QCoro::Task<QList<TicketInfo>> list();
    QCoro::Task<TicketThread> thread(qint64 ticketId);
    QCoro::Task<TicketInfo> create(QString subject, QString category, QString priority,
                                   QString body, QList<PendingImage> images);
    QCoro::Task<void> reply(qint64 ticketId, QString body, QList<PendingImage> images);
    QCoro::Task<void> close(qint64 ticketId);
    QCoro::Task<QByteArray> attachmentBytes(qint64 attachmentId);

    // The text fields in order, then "images[i]" with the media type of each
    // file name's extension.
    [[nodiscard]] static MultipartForm form(const QList<MultipartForm::Field>& fields,
                                            const QList<PendingImage>& images);
    // The replies' members, read strictly.
    [[nodiscard]] static QList<TicketInfo> ticketsFrom(const Json& reply);
    [[nodiscard]] static TicketThread threadFrom(const Json& reply);
    [[nodiscard]] static TicketInfo createdFrom(const Json& reply);

  private:
    ClientAccess m_client;
};

// The run's one tickets API, over the run's API client.
TicketsApi& ticketsApiProvider();
