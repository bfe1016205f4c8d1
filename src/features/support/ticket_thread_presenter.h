#pragma once

#include "core/models/row_list_model.h"
#include "core/screens/screen_reporter.h"
#include "core/widgets/snack_host.h"
#include "features/support/support_common.h"
#include "features/support/tickets_api.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

#include <optional>

// The messages of one conversation as the bubbles show them, in the order
// the server sent them. Messages are only ever added to a conversation, so a
// reload keys them by their place: new ones arrive as inserts at the end.
class TicketMessageListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the ticket conversation")

  public:
    enum Role { FromAdminRole = Qt::UserRole + 1, BodyRole, DateTextRole, AttachmentsRole };

    static constexpr int kLabelChars = 22;

    explicit TicketMessageListModel(QObject *parent = nullptr);

    // Another conversation's messages: a new list.
    void showConversation(const QList<TicketMessageInfo>& messages);
    // The same conversation again.
    void setMessages(const QList<TicketMessageInfo>& messages);

    // A chip's text: the name's first 22 characters and "…" when longer.
    [[nodiscard]] static QString attachmentLabel(const QString& name);
    // {id, name, label, mime} per attachment.
    [[nodiscard]] static QVariantList attachmentList(const QList<TicketAttachmentInfo>& files);

  private:
    [[nodiscard]] static QList<Row> rowsFor(const QList<TicketMessageInfo>& messages);
};

// The conversation page's state and actions: loading the ticket, replying
// with up to three images, opening and saving attached images, and closing
// the ticket. It lives and dies with its page.
class TicketThreadPresenter : public ScreenReporter, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariant ticketId READ ticketIdValue WRITE setTicketIdValue NOTIFY ticketIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY ticketChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY viewStateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY viewStateChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY viewStateChanged)
    Q_PROPERTY(QString status READ status NOTIFY ticketChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY ticketChanged)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY ticketChanged)
    Q_PROPERTY(bool closed READ closed NOTIFY ticketChanged)
    Q_PROPERTY(bool canClose READ canClose NOTIFY ticketChanged)
    Q_PROPERTY(TicketMessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString reply READ reply WRITE setReply NOTIFY replyChanged)
    Q_PROPERTY(int maxReplyLength READ maxReplyLength CONSTANT)
    Q_PROPERTY(PendingImageList *images READ images CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canAddImage READ canAddImage NOTIFY canAddImageChanged)

  public:
    static constexpr int kMaxReplyLength = 5000;

    explicit TicketThreadPresenter(QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    [[nodiscard]] std::optional<qint64> ticketId() const { return m_ticketId; }
    // Setting an id once the page is built starts the load.
    void setTicketId(qint64 id);
    [[nodiscard]] QVariant ticketIdValue() const;
    // A number sets the id; anything else (undefined, null) clears it.
    void setTicketIdValue(const QVariant& value);

    [[nodiscard]] QString title() const;
    [[nodiscard]] bool loadFailed() const { return m_failed; }
    [[nodiscard]] bool loading() const { return !m_failed && !m_messagesLoaded; }
    [[nodiscard]] bool shown() const { return !m_failed && m_messagesLoaded; }

    [[nodiscard]] const std::optional<TicketInfo>& ticket() const { return m_ticket; }
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString statusIcon() const;
    [[nodiscard]] bool closed() const { return m_ticket && m_ticket->isClosed(); }
    [[nodiscard]] bool canClose() const { return m_ticket && !m_ticket->isClosed(); }

    [[nodiscard]] TicketMessageListModel *messages() { return &m_messages; }

    [[nodiscard]] QString reply() const { return m_reply; }
    // Text past 5,000 characters is refused.
    void setReply(const QString& text);
    [[nodiscard]] static int maxReplyLength() { return kMaxReplyLength; }

    [[nodiscard]] PendingImageList *images() { return &m_images; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool canAddImage() const { return m_images.canAdd() && !m_busy; }

    // The downloaded bytes of an attachment (empty when not downloaded).
    Q_INVOKABLE [[nodiscard]] QByteArray attachmentBytes(qint64 attachmentId) const;

    // What a save suggests for a server-given name: the bare file name,
    // never a path, and "image" when nothing usable is left.
    [[nodiscard]] static QString suggestedFileName(const QString& name);

    // Fire-and-forget forms for the view.
    Q_INVOKABLE void load();
    Q_INVOKABLE void send();
    Q_INVOKABLE void addImage();
    Q_INVOKABLE void openAttachment(qint64 attachmentId);
    Q_INVOKABLE void saveAttachment(qint64 attachmentId);
    // Runs after the view's confirmation.
    Q_INVOKABLE void close();

    // A failed reload keeps what is shown, without a message.
    QCoro::Task<void> loadTask();
    // Blanks send nothing; a second call while one is sent does nothing.
    QCoro::Task<void> sendTask();
    // True when the bytes are at hand and attachmentReady was emitted.
    QCoro::Task<bool> openAttachmentTask(qint64 attachmentId);
    // True when written; every failure is swallowed.
    QCoro::Task<bool> saveAttachmentTask(qint64 attachmentId);
    QCoro::Task<void> closeTask();

  signals:
    // A picked file's refusal, as its toast words it.
    void imageRefused(const QString& message);
    void ticketIdChanged();
    void ticketChanged();
    void viewStateChanged();
    void replyChanged();
    void busyChanged();
    void canAddImageChanged();
    // After the frame that follows a load: the list shows its newest message.
    void scrollToEnd();
    // The attachment's bytes are in attachmentBytes(id): the view shows them.
    void attachmentReady(qint64 id, const QString& name, const QString& mime);

  private:
    void setFailed(bool failed);
    void setBusy(bool busy);
    void notifyCanAddImage();
    void apply(TicketThread thread);
    void requestScrollToEnd();

    std::optional<qint64> m_ticketId;
    bool m_completed = true;
    std::optional<TicketInfo> m_ticket;
    bool m_messagesLoaded = false;
    bool m_failed = false;
    bool m_busy = false;
    bool m_canAddImage = true;
    QString m_reply;
    TicketMessageListModel m_messages;
    PendingImageList m_images;
    // Every attachment seen in a load, and the bytes of those opened. Kept
    // for the page's life: reopening never downloads again.
    QHash<qint64, TicketAttachmentInfo> m_attachments;
    QHash<qint64, QByteArray> m_attachmentCache;
};
