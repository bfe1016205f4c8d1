#pragma once

#include "features/support/support_common.h"
#include "features/support/tickets_api.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QVariant>

#include <optional>

class ApiException;

// The messages of one conversation as the bubbles show them, in the order
// the server sent them. A load replaces them all.
class TicketMessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the ticket conversation")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { FromAdminRole = Qt::UserRole + 1, BodyRole, DateTextRole, AttachmentsRole };

    static constexpr int kLabelChars = 22;

    explicit TicketMessageListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_messages.size()); }
    [[nodiscard]] const QList<TicketMessageInfo>& messages() const { return m_messages; }
    void setMessages(QList<TicketMessageInfo> messages);

    // A chip's text: the name's first 22 characters and "…" when longer.
    [[nodiscard]] static QString attachmentLabel(const QString& name);
    // {id, name, label, mime} per attachment.
    [[nodiscard]] static QVariantList attachmentList(const QList<TicketAttachmentInfo>& files);

  signals:
    void countChanged();

  private:
    QList<TicketMessageInfo> m_messages;
};

// The conversation page's state and actions: loading the ticket, replying
// with up to three images, opening and saving attached images, and closing
// the ticket. It lives and dies with its page.
class TicketThreadController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QVariant ticketId READ ticketIdValue WRITE setTicketIdValue NOTIFY ticketIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY ticketChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY viewStateChanged)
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

    explicit TicketThreadController(QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    [[nodiscard]] QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);

    [[nodiscard]] std::optional<qint64> ticketId() const { return m_ticketId; }
    // Setting an id once the page is built starts the load.
    void setTicketId(qint64 id);
    [[nodiscard]] QVariant ticketIdValue() const;
    // A number sets the id; anything else (undefined, null) clears it.
    void setTicketIdValue(const QVariant& value);

    [[nodiscard]] QString title() const;
    [[nodiscard]] bool failed() const { return m_failed; }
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
    void pageChanged();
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
    // handleApiFailure, awaited; true when it dealt with the failure.
    static QCoro::Task<bool> handledBySession(ApiException failure, quint64 generation);

    QPointer<QQuickItem> m_page;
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
