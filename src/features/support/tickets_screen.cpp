/*
 * Drives the support screen's ticket list and the sheet that opens a new ticket. loadTask()
 * fetches the tickets, passes server failures to the session and puts a good reply into the model,
 * which QML reads through roles. The screen state is not stored but worked out from two flags and
 * the row count, so a change to them is bracketed by a reading of the old state and applyState().
 * The sheet trims and sends its fields, then emits created(); ticketCreated() takes such an id,
 * reloads and asks for the conversation. The load and submit coroutines watch themselves through a
 * QPointer, as the view may destroy them during an await.
 */
#include "features/support/tickets_screen.h"

#include "core/api/api_exception.h"
#include "core/l10n/localization.h"
#include "core/session/session.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/snack_host.h"
#include "core/widgets/text_limit.h"

#include <exception>

namespace {

// Everything a row shows; the id decides whether rows can stay.
bool sameRow(const TicketInfo& a, const TicketInfo& b) {
    // A field that data() starts to use has to be compared here too, or its row stays stale when
    // only that field changed.
    return a.id == b.id && a.subject == b.subject && a.priority == b.priority &&
           a.status == b.status && a.lastMessageAt == b.lastMessageAt && a.unread == b.unread;
}

bool sameOrderOfIds(const QList<TicketInfo>& a, const QList<TicketInfo>& b) {
    // Sizes are compared first because the loop reads b at a's positions. Two empty lists count as
    // the same order.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id) return false;
    }
    return true;
}

}  // namespace

// ---- TicketListModel ----

TicketListModel::TicketListModel(QObject *parent) : QAbstractListModel(parent) {}

int TicketListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant TicketListModel::data(const QModelIndex& index, int role) const {
    // The upper bound covers an index kept from a longer list: row 4 of 4 tickets gives an empty
    // QVariant instead of reading past the end.
    if (!index.isValid() || index.row() >= count()) return {};
    const TicketInfo& ticket = m_tickets[index.row()];
    switch (role) {
        case TicketIdRole:
            return ticket.id;
        case SubjectRole:
            return ticket.subject;
        case StatusRole:
            return ticket.status;
        case StatusLabelRole:
            return ticketStatusLabel(ticket.status);
        case PriorityRole:
            return ticket.priority;
        case PriorityLabelRole:
            return ticketPriorityLabel(ticket.priority);
        case UnreadTextRole:
            return unreadText(ticket.unread);
        case DateTextRole:
            return dateText(ticket.lastMessageAt);
        default:
            return {};
    }
}

// Delegates bind to these names, so a rename has to be made in QML as well. A new role needs an
// entry here and a case in data().
QHash<int, QByteArray> TicketListModel::roleNames() const {
    return {{TicketIdRole, "ticketId"},     {SubjectRole, "subject"},
            {StatusRole, "status"},         {StatusLabelRole, "statusLabel"},
            {PriorityRole, "priority"},     {PriorityLabelRole, "priorityLabel"},
            {UnreadTextRole, "unreadText"}, {DateTextRole, "dateText"}};
}

void TicketListModel::setTickets(QList<TicketInfo> tickets) {
    // With the same ids in the same places, rows are changed one by one and the view keeps its
    // delegates and scroll position. Ids 7, 5 reloaded as 7, 5 with a new unread count on 5 signal
    // row 1 alone; 9, 7, 5 takes the reset below.
    if (sameOrderOfIds(m_tickets, tickets)) {
        for (qsizetype i = 0; i < tickets.size(); ++i) {
            if (sameRow(m_tickets[i], tickets[i])) continue;
            m_tickets[i] = tickets[i];
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at);
        }
        return;
    }
    const int before = count();
    beginResetModel();
    m_tickets = std::move(tickets);
    endResetModel();
    // A reset can leave the count as it was: 7, 5 replaced by 9, 7 resets the rows but emits no
    // countChanged.
    if (count() != before) emit countChanged();
}

QString TicketListModel::unreadText(qint64 unread) {
    if (unread <= 0) return {};
    return Localization::instance()->t(QStringLiteral("support.unread"),
                                       {{QStringLiteral("count"), Formats::number(unread)}});
}

QString TicketListModel::dateText(const std::optional<QDateTime>& lastMessageAt) {
    // Both a missing and an invalid time give empty text, so Formats::date() gets a valid one.
    if (!lastMessageAt || !lastMessageAt->isValid()) return {};
    return Formats::date(*lastMessageAt);
}

// ---- TicketsScreenController ----

TicketsScreenController::TicketsScreenController(QObject *parent)
    : QObject(parent), m_model(new TicketListModel(this)) {}

void TicketsScreenController::setPage(QQuickItem *page) {
    updateProperty(m_page, page, this, &TicketsScreenController::pageChanged);
}

// The order matters: a failure hides even loaded rows, which is why loadTask() sets it after an
// error only while nothing has loaded. Empty needs a finished load, so a model not yet filled
// reads as Loading.
TicketsScreenController::State TicketsScreenController::state() const {
    if (m_failed) return Failed;
    if (!m_loaded) return Loading;
    return m_model->count() == 0 ? Empty : List;
}

// The caller reads state() before it touches the flags or the model; with a later reading the two
// would be equal and the signal lost.
void TicketsScreenController::applyState(State before) {
    if (state() != before) emit stateChanged();
}

void TicketsScreenController::setFailed(bool failed) {
    const State before = state();
    m_failed = failed;
    applyState(before);
}

QCoro::Task<void> TicketsScreenController::loadTask() {
    // A list on screen stays during the reload; without one the ring shows.
    setFailed(false);
    QPointer<TicketsScreenController> self(this);
    std::optional<QList<TicketInfo>> loaded;
    // A catch block cannot contain co_await, so the exception is copied out and passed to the
    // session after the try.
    std::optional<ApiException> serverFailure;
    // Read before the request, since the session may change while it runs; the failure is then
    // reported with the generation it was sent under.
    const quint64 generation = sessionProvider().generation();
    try {
        loaded = co_await ticketsApiProvider().list();
    } catch (const ApiException& e) {
        serverFailure = e;
    } catch (...) {
        // A malformed reply or a transport fault: handled like any failure below.
    }
    if (serverFailure) co_await sessionProvider().handleApiFailure(*serverFailure, generation);
    // Two awaits may have passed, and the screen may be gone after either. Members are touched
    // only below this check.
    if (!self) co_return;
    if (loaded) {
        const State before = state();
        // Flag and rows change between one pair of state readings, so a first load goes from
        // Loading straight to List or Empty with one stateChanged.
        m_loaded = true;
        m_model->setTickets(std::move(*loaded));
        applyState(before);
    } else {
        // A failed reload keeps the list that is shown, without a message.
        setFailed(!m_loaded);
    }
}

void TicketsScreenController::load() {
    // The lambda takes the pointer as a parameter, not a capture: parameters are copied into the
    // coroutine frame, while the closure is a temporary that ends with this statement.
    fireAndForget(
        [](TicketsScreenController *self) -> QCoro::Task<void> { co_await self->loadTask(); }(this),
        "ticket list load");
}

void TicketsScreenController::threadClosed() {
    load();
}

QCoro::Task<void> TicketsScreenController::ticketCreatedTask(qint64 ticketId) {
    QPointer<TicketsScreenController> self(this);
    // A failed list request ends loadTask() normally, so the conversation is asked for in that
    // case too.
    co_await loadTask();
    // The user lands in the new conversation, once the list has it.
    if (self) emit openThreadRequested(ticketId);
}

void TicketsScreenController::ticketCreated(const QVariant& ticketId) {
    bool isNumber = false;
    const qint64 id = ticketId.toLongLong(&isNumber);
    // Dismissed sheets give undefined.
    if (!ticketId.isValid() || ticketId.isNull() || !isNumber) return;
    fireAndForget(
        [](TicketsScreenController *self, qint64 ticket) -> QCoro::Task<void> {
            co_await self->ticketCreatedTask(ticket);
        }(this, id),
        "new ticket reload");
}

// ---- NewTicketSheetController ----

NewTicketSheetController::NewTicketSheetController(QObject *parent)
    : QObject(parent), m_images(new PendingImageList(this)) {
    // The sheet's own signal repeats the list's, so a binding on canAddImage is read again after
    // an image is added or removed.
    connect(m_images, &PendingImageList::countChanged, this,
            &NewTicketSheetController::canAddImageChanged);
}

void NewTicketSheetController::setPage(QQuickItem *page) {
    updateProperty(m_page, page, this, &NewTicketSheetController::pageChanged);
}

void NewTicketSheetController::setSubject(const QString& value) {
    updateProperty(m_subject, TextLimit::limited(value, kMaxSubjectLength), this,
                   &NewTicketSheetController::subjectChanged);
}

void NewTicketSheetController::setMessage(const QString& value) {
    updateProperty(m_message, TextLimit::limited(value, kMaxMessageLength), this,
                   &NewTicketSheetController::messageChanged);
}

void NewTicketSheetController::setCategory(const QString& value) {
    updateProperty(m_category, value, this, &NewTicketSheetController::categoryChanged);
}

void NewTicketSheetController::setPriority(const QString& value) {
    updateProperty(m_priority, value, this, &NewTicketSheetController::priorityChanged);
}

void NewTicketSheetController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &NewTicketSheetController::busyChanged);
}

QCoro::Task<void> NewTicketSheetController::addImageTask() {
    co_await addPendingImage(m_images, m_page);
}

void NewTicketSheetController::addImage() {
    fireAndForget(addImageTask(), "ticket image pick");
}

QCoro::Task<bool> NewTicketSheetController::submitTask() {
    // Busy is set before the first await, so a second tap finds it on and cannot create a second
    // ticket.
    if (m_busy) co_return false;
    // Taken before the request, so the page need not be read after the await, when it may be gone.
    const auto host = SnackHost::capture(m_page);
    // The trimmed texts are both checked and sent: a subject of three spaces is refused as empty,
    // and " Login " goes out as "Login".
    const QString subject = m_subject.trimmed();
    const QString body = m_message.trimmed();
    if (subject.isEmpty() || body.isEmpty()) {
        if (host) host->show(Localization::text("support.fill_required"));
        co_return false;
    }
    setBusy(true);
    QPointer<NewTicketSheetController> self(this);
    std::optional<TicketInfo> ticket;
    try {
        ticket = co_await ticketsApiProvider().create(subject, m_category, m_priority, body,
                                                      m_images->images());
    } catch (...) {
        // Any failure, an unreadable reply among them; the session is not
        // involved here: the sheet stays and says so.
    }
    // The sheet was closed meanwhile. The result still tells whether the ticket exists, but
    // created() is not emitted.
    if (!self) co_return ticket.has_value();
    if (ticket) {
        // Busy stays on after success, so the sheet cannot send again while it closes; only the
        // failure path below turns it off.
        emit created(ticket->id);
        co_return true;
    }
    setBusy(false);
    if (host) host->show(Localization::text("support.send_failed"));
    co_return false;
}

void NewTicketSheetController::submit() {
    fireAndForget(
        [](NewTicketSheetController *self) -> QCoro::Task<void> {
            co_await self->submitTask();
        }(this),
        "new ticket");
}
