/*
 * Drives the ticket list and the new-ticket form, with the shared screen classes doing the common
 * work. ScreenCall runs the list request and reports whether the presenter is still there;
 * RowListModel matches new rows to old ones by key; RecordFormController runs the save around
 * refusal() and send(). The presenter derives its state from two flags and the row count, so the
 * old state is read before a change and compared after it. A new ticket's id comes back through
 * ticketCreated(), which reloads the list before it asks for the conversation.
 */
#include "features/support/tickets_screen_presenter.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/snack_host.h"
#include "core/widgets/text_limit.h"

#include <exception>

// ---- TicketListModel ----

TicketListModel::TicketListModel(QObject *parent)
    : RowListModel({{TicketIdRole, "ticketId"},
                    {SubjectRole, "subject"},
                    {StatusRole, "status"},
                    {StatusLabelRole, "statusLabel"},
                    {PriorityRole, "priority"},
                    {PriorityLabelRole, "priorityLabel"},
                    {UnreadTextRole, "unreadText"},
                    {DateTextRole, "dateText"}},
                   parent) {}

// The ticket id is the row's key. The values are matched to the roles by position, so they must
// stay in the order of the constructor's list: a new role needs its value at the same place here.
void TicketListModel::setTickets(const QList<TicketInfo>& tickets) {
    update(tickets, [](const TicketInfo& ticket) {
        return Row{QString::number(ticket.id),
                   {ticket.id, ticket.subject, ticket.status, ticketStatusLabel(ticket.status),
                    ticket.priority, ticketPriorityLabel(ticket.priority),
                    unreadText(ticket.unread), dateText(ticket.lastMessageAt)}};
    });
}

QString TicketListModel::unreadText(qint64 unread) {
    // Zero and negative counts both give empty text, so the row shows no unread note.
    if (unread <= 0) return {};
    return Localization::counted("support.unread", unread);
}

QString TicketListModel::dateText(const std::optional<QDateTime>& lastMessageAt) {
    if (!lastMessageAt || !lastMessageAt->isValid()) return {};
    return Formats::date(*lastMessageAt);
}

// ---- TicketsScreenPresenter ----

TicketsScreenPresenter::TicketsScreenPresenter(QObject *parent)
    : QObject(parent), m_model(new TicketListModel(this)) {}

// Failed is tested first and would cover loaded rows; loadTask() therefore sets it only while no
// list has loaded. Loading comes before Empty because the model has no rows before the first
// reply.
TicketsScreenPresenter::State TicketsScreenPresenter::state() const {
    if (m_failed) return Failed;
    if (!m_loaded) return Loading;
    return m_model->count() == 0 ? Empty : List;
}

// Works only with a state read before the change. Going from three tickets to two stays List and
// emits nothing; going to none emits once.
void TicketsScreenPresenter::applyState(State before) {
    if (state() != before) emit stateChanged();
}

void TicketsScreenPresenter::setFailed(bool failed) {
    const State before = state();
    m_failed = failed;
    applyState(before);
}

QCoro::Task<void> TicketsScreenPresenter::loadTask() {
    // A list on screen stays during the reload; without one the ring shows.
    setFailed(false);
    // A malformed reply or a transport fault is handled like any failure.
    auto loaded = co_await ScreenCall::run(this, [] { return ticketsApiProvider().list(); },
                                           {.what = "ticket list load", .toSession = true});
    // Has to come first: once the presenter is gone, neither the flags nor the model may be
    // touched.
    if (loaded.gone()) co_return;
    if (loaded) {
        const State before = state();
        // Set together with the rows, before the state is compared, so the view never sees a
        // loaded list reported as Loading.
        m_loaded = true;
        m_model->setTickets(*loaded);
        applyState(before);
    } else {
        // A failed reload keeps the list that is shown, without a message.
        setFailed(!m_loaded);
    }
}

void TicketsScreenPresenter::load() {
    ScreenCall::start(this, loadTask(), "ticket list load");
}

void TicketsScreenPresenter::threadClosed() {
    load();
}

QCoro::Task<void> TicketsScreenPresenter::ticketCreatedTask(qint64 ticketId) {
    // The presenter can be destroyed while the list reloads, so the signal goes through a guarded
    // pointer.
    QPointer<TicketsScreenPresenter> self(this);
    co_await loadTask();
    // The user lands in the new conversation, once the list has it.
    if (self) emit openThreadRequested(ticketId);
}

void TicketsScreenPresenter::ticketCreated(const QVariant& ticketId) {
    bool isNumber = false;
    // A QML number may arrive as int or double, and both convert: 42.0 gives 42. Text that is no
    // number clears the flag and ends the call below.
    const qint64 id = ticketId.toLongLong(&isNumber);
    // Dismissed sheets give undefined.
    if (!ticketId.isValid() || ticketId.isNull() || !isNumber) return;
    ScreenCall::start(this, ticketCreatedTask(id), "new ticket reload");
}

// ---- NewTicketFormController ----

NewTicketFormController::NewTicketFormController(QObject *parent)
    : RecordFormController("new ticket", parent, "support.send_failed")
    , m_images(new PendingImageList(this)) {
    // The image list decides whether one more fits; repeating its signal makes the view read
    // canAddImage again.
    connect(m_images, &PendingImageList::countChanged, this,
            &NewTicketFormController::canAddImageChanged);
}

void NewTicketFormController::setSubject(const QString& value) {
    updateProperty(m_subject, TextLimit::limited(value, kMaxSubjectLength), this,
                   &NewTicketFormController::subjectChanged);
}

void NewTicketFormController::setMessage(const QString& value) {
    updateProperty(m_message, TextLimit::limited(value, kMaxMessageLength), this,
                   &NewTicketFormController::messageChanged);
}

void NewTicketFormController::setCategory(const QString& value) {
    updateProperty(m_category, value, this, &NewTicketFormController::categoryChanged);
}

void NewTicketFormController::setPriority(const QString& value) {
    updateProperty(m_priority, value, this, &NewTicketFormController::priorityChanged);
}

QCoro::Task<void> NewTicketFormController::addImageTask() {
    // Nothing comes back once the sheet (and with it the list) is gone.
    const auto refused = co_await addPendingImage(m_images);
    if (refused) emit imageRefused(*refused);
}

void NewTicketFormController::addImage() {
    ScreenCall::start(this, addImageTask(), "ticket image pick");
}

// Returns the key of the text that explains the refusal, or null when the form can be sent. It
// trims as send() does, so a message of blanks cannot pass here and go out empty.
const char *NewTicketFormController::refusal() const {
    return m_subject.trimmed().isEmpty() || m_message.trimmed().isEmpty() ? "support.fill_required"
                                                                          : nullptr;
}

QCoro::Task<bool> NewTicketFormController::submitTask() {
    // Any failure, an unreadable reply among them, is the sheet's own: the
    // session is not involved, and the sheet stays and says so.
    return saveWithTask([this] { return send(); });
}

// Failures are not caught here; they leave through the co_await to saveWithTask(), which called
// this.
QCoro::Task<RecordFormController::Written> NewTicketFormController::send() {
    QPointer<NewTicketFormController> self(this);
    // create() takes its arguments by value, so the request holds the form as it was at this
    // moment. An image added while it runs is not part of the ticket.
    const auto ticket = co_await ticketsApiProvider().create(
        m_subject.trimmed(), m_category, m_priority, m_message.trimmed(), m_images->images());
    // The ticket exists on the server even when the sheet has been closed, so the result is Saved
    // either way and only the signal is left out.
    if (self) emit created(ticket.id);
    co_return Written::Saved;
}

void NewTicketFormController::submit() {
    ScreenCall::start(this, submitTask(), "new ticket");
}

#include "moc_tickets_screen_presenter.cpp"
