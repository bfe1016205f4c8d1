#pragma once

#include "core/models/row_list_model.h"
#include "core/screens/record_form_controller.h"
#include "core/screens/screen_reporter.h"
#include "features/support/support_common.h"
#include "features/support/tickets_api.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

// The user's tickets as the list shows them, every text finished here. A
// reload updates the rows by ticket id, so the list keeps its scroll position.
class TicketListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the tickets screen")

  public:
    enum Role {
        TicketIdRole = Qt::UserRole + 1,
        SubjectRole,
        StatusRole,
        StatusLabelRole,
        PriorityRole,
        PriorityLabelRole,
        UnreadTextRole,
        DateTextRole,
    };

    explicit TicketListModel(QObject *parent = nullptr);

    void setTickets(const QList<TicketInfo>& tickets);

    // "support.unread" with the count, or empty at 0; the day of the last
    // message, or empty without one.
    [[nodiscard]] static QString unreadText(qint64 unread);
    [[nodiscard]] static QString dateText(const std::optional<QDateTime>& lastMessageAt);
};

// The support ticket list: loads when the view asks, keeps the last list that
// loaded, and shows the error state only while it has none. A server failure
// goes to the session first, which signs out on 401 or a disabled account.
class TicketsScreenPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(TicketListModel *tickets READ tickets CONSTANT)

  public:
    // What the body shows, decided in this order.
    enum State { Failed, Loading, Empty, List };
    Q_ENUM(State)

    explicit TicketsScreenPresenter(QObject *parent = nullptr);

    [[nodiscard]] State state() const;
    [[nodiscard]] TicketListModel *tickets() const { return m_model; }

    // On opening, retry and pull-to-refresh. Loads may overlap: each one
    // that finishes applies its own result.
    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();

    // Back from a conversation: its unread count and status may have moved.
    Q_INVOKABLE void threadClosed();
    // The new-ticket sheet's result (nothing when it was dismissed): the list
    // reloads first, then asks for the new conversation.
    Q_INVOKABLE void ticketCreated(const QVariant& ticketId);
    QCoro::Task<void> ticketCreatedTask(qint64 ticketId);

  signals:
    void stateChanged();
    void openThreadRequested(qint64 ticketId);

  private:
    void setFailed(bool failed);
    void applyState(State before);

    TicketListModel *m_model;
    bool m_loaded = false;
    bool m_failed = false;
};

// The new-ticket sheet: its fields, the pending images and the sending. It
// lives as long as the sheet, so dismissing the sheet discards everything.
class NewTicketFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString priority READ priority WRITE setPriority NOTIFY priorityChanged)
    Q_PROPERTY(PendingImageList *images READ images CONSTANT)
    Q_PROPERTY(bool canAddImage READ canAddImage NOTIFY canAddImageChanged)
    Q_PROPERTY(int maxSubjectLength READ maxSubjectLength CONSTANT)
    Q_PROPERTY(int maxMessageLength READ maxMessageLength CONSTANT)

  public:
    static constexpr int kMaxSubjectLength = 160;
    static constexpr int kMaxMessageLength = 5000;

    explicit NewTicketFormController(QObject *parent = nullptr);

    [[nodiscard]] QString subject() const { return m_subject; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString category() const { return m_category; }
    [[nodiscard]] QString priority() const { return m_priority; }
    // Text past the limits is refused.
    void setSubject(const QString& value);
    void setMessage(const QString& value);
    void setCategory(const QString& value);
    void setPriority(const QString& value);

    [[nodiscard]] PendingImageList *images() const { return m_images; }
    // Picking stays possible while the ticket is being sent.
    [[nodiscard]] bool canAddImage() const { return m_images->canAdd(); }
    [[nodiscard]] static int maxSubjectLength() { return kMaxSubjectLength; }
    [[nodiscard]] static int maxMessageLength() { return kMaxMessageLength; }

    Q_INVOKABLE void addImage();
    QCoro::Task<void> addImageTask();

    // Sends the ticket; true when it was created (created() then asks the
    // view to close with it, and busy stays on until the sheet goes). A
    // call while busy does nothing.
    Q_INVOKABLE void submit();
    QCoro::Task<bool> submitTask();

  signals:
    // A picked file's refusal, as its toast words it.
    void imageRefused(const QString& message);
    void subjectChanged();
    void messageChanged();
    void categoryChanged();
    void priorityChanged();
    void canAddImageChanged();
    void created(qint64 ticketId);

  private:
    [[nodiscard]] const char *refusal() const override;
    // Sends the ticket as it stands; created() once the server has it.
    [[nodiscard]] QCoro::Task<Written> send();

    QString m_subject;
    QString m_message;
    QString m_category = QStringLiteral("technical");
    QString m_priority = QStringLiteral("normal");
    PendingImageList *m_images;
};
