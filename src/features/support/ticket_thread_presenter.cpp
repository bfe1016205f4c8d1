/*
 * Runs a ticket conversation: it loads the thread, sends replies with images, opens and saves
 * attachments and closes the ticket. The public actions start coroutines through ScreenCall, and
 * their results end up in members that the property getters read. A successful load passes through
 * apply(), which fills the message list and the attachment index; a sent reply or a closed ticket
 * leads to another load. After each wait the coroutines check that the presenter still exists
 * before they touch its members.
 */
#include "features/support/ticket_thread_presenter.h"

#include "core/l10n/localization.h"
#include "core/platform/save_panel.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/snack_host.h"
#include "core/widgets/text_limit.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include <exception>

// ---- TicketMessageListModel ----

TicketMessageListModel::TicketMessageListModel(QObject *parent)
    : RowListModel({{FromAdminRole, "fromAdmin"},
                    {BodyRole, "body"},
                    {DateTextRole, "dateText"},
                    {AttachmentsRole, "attachments"}},
                   parent) {}

// The values of a row stand in the order of the roles in the constructor. The key is the position:
// three messages get "0" to "2", and a fourth on the next load gets "3" while the others keep
// theirs.
QList<RowListModel::Row> TicketMessageListModel::rowsFor(const QList<TicketMessageInfo>& messages) {
    QList<Row> rows;
    rows.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const TicketMessageInfo& message = messages[i];
        // A message without a time shows no date at all, not a dash.
        rows.append(Row{QString::number(i),
                        {message.fromAdmin, message.body,
                         message.createdAt ? Formats::date(*message.createdAt) : QString(),
                         attachmentList(message.attachments)}});
    }
    return rows;
}

// Replaces the list outright: with position keys, an update would take message "0" of another
// ticket for a changed version of the old one.
void TicketMessageListModel::showConversation(const QList<TicketMessageInfo>& messages) {
    reset(rowsFor(messages));
}

void TicketMessageListModel::setMessages(const QList<TicketMessageInfo>& messages) {
    update(rowsFor(messages));
}

QString TicketMessageListModel::attachmentLabel(const QString& name) {
    // Counted in characters, so a cut never splits a surrogate pair.
    const QList<uint> characters = name.toUcs4();
    // A name of 22 characters stays whole; one of 23 becomes its first 22 plus the ellipsis.
    if (characters.size() <= kLabelChars) return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()),
                             kLabelChars) +
           QStringLiteral("…");
}

QVariantList TicketMessageListModel::attachmentList(const QList<TicketAttachmentInfo>& files) {
    QVariantList list;
    list.reserve(files.size());
    for (const TicketAttachmentInfo& file : files) {
        list.append(QVariantMap{{QStringLiteral("id"), file.id},
                                {QStringLiteral("name"), file.name},
                                {QStringLiteral("label"), attachmentLabel(file.name)},
                                {QStringLiteral("mime"), file.mime}});
    }
    return list;
}

// ---- TicketThreadPresenter ----

TicketThreadPresenter::TicketThreadPresenter(QObject *parent)
    : ScreenReporter(parent), m_messages(this), m_images(this) {
    // canAddImage() depends on the number of images as well as on m_busy, so a change of either
    // has to lead to notifyCanAddImage().
    connect(&m_images, &PendingImageList::countChanged, this,
            &TicketThreadPresenter::notifyCanAddImage);
}

// QML calls this before it sets properties, which holds back the load in setTicketId() until
// componentComplete(). An object built directly in C++ never gets here; m_completed starts as
// true, so there an id loads at once.
void TicketThreadPresenter::classBegin() {
    m_completed = false;
}

void TicketThreadPresenter::componentComplete() {
    m_completed = true;
    // The page's id arrives before this point: the one load of the opening.
    if (m_ticketId) load();
}

// Setting the same id again does not reload; load() is the way to do that.
void TicketThreadPresenter::setTicketId(qint64 id) {
    if (m_ticketId == id) return;
    m_ticketId = id;
    emit ticketIdChanged();
    if (m_completed) load();
}

QVariant TicketThreadPresenter::ticketIdValue() const {
    return m_ticketId ? QVariant(*m_ticketId) : QVariant();
}

// ok stays false for undefined and null, which are not converted at all, and for values that do
// not convert to a number. The id 0 is accepted, as only ok decides.
void TicketThreadPresenter::setTicketIdValue(const QVariant& value) {
    bool ok = false;
    const qint64 id = value.isValid() && !value.isNull() ? value.toLongLong(&ok) : 0;
    if (ok) {
        setTicketId(id);
        return;
    }
    if (!m_ticketId) return;
    m_ticketId.reset();
    emit ticketIdChanged();
}

QString TicketThreadPresenter::title() const {
    return m_ticket ? m_ticket->subject : Localization::text("support.title");
}

QString TicketThreadPresenter::status() const {
    return m_ticket ? m_ticket->status : QString();
}

// A closed ticket shows the closing note in place of its status and priority.
QString TicketThreadPresenter::statusText() const {
    if (!m_ticket) return {};
    if (m_ticket->isClosed()) return Localization::text("support.closed_note");
    return ticketStatusLabel(m_ticket->status) + QStringLiteral(" · ") +
           ticketPriorityLabel(m_ticket->priority);
}

QString TicketThreadPresenter::statusIcon() const {
    return closed() ? QStringLiteral("lock") : QStringLiteral("forum");
}

// The comparison comes after limiting, and an equal text emits nothing, so a view that writes back
// what it has just read does not start a loop.
void TicketThreadPresenter::setReply(const QString& text) {
    const QString limited = TextLimit::limited(text, kMaxReplyLength);
    if (m_reply == limited) return;
    m_reply = limited;
    emit replyChanged();
}

void TicketThreadPresenter::setFailed(bool failed) {
    updateProperty(m_failed, failed, this, &TicketThreadPresenter::viewStateChanged);
}

void TicketThreadPresenter::setBusy(bool busy) {
    if (m_busy == busy) return;
    // m_busy must change before notifyCanAddImage(), which works out its value from it.
    m_busy = busy;
    emit busyChanged();
    notifyCanAddImage();
}

// m_canAddImage is the value last announced, not a setting. Going from one image to two emits
// nothing; going from two to three emits once, and a send started with three pending stays silent
// because the value is already false.
void TicketThreadPresenter::notifyCanAddImage() {
    const bool now = canAddImage();
    if (now == m_canAddImage) return;
    m_canAddImage = now;
    emit canAddImageChanged();
}

QByteArray TicketThreadPresenter::attachmentBytes(qint64 attachmentId) const {
    return m_attachmentCache.value(attachmentId);
}

// "..\shots\a.png" ends as "a.png", and "shots/" has no file name and ends as "image".
QString TicketThreadPresenter::suggestedFileName(const QString& name) {
    // The name comes from the server: a path in it must not steer the save
    // panel into another folder, whichever separator it uses.
    QString bare = QFileInfo(name).fileName();
    // QFileInfo splits at a backslash only on Windows, so that separator is handled by hand.
    // Without one, lastIndexOf() gives -1 and mid(0) keeps the whole name.
    bare = bare.mid(bare.lastIndexOf(u'\\') + 1);
    bare = bare.mid(bare.lastIndexOf(u'/') + 1);
    // Control characters go before trimming, and the check for empty and dot names comes last, so
    // a name that only becomes ".." through this clean-up is caught too.
    bare.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    bare = bare.trimmed();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QStringLiteral("image");
    return bare;
}

// Takes over a loaded thread. Attachments are indexed first, so openAttachmentTask() already knows
// the ids when the rows appear; signals are emitted last, when the members agree with each other.
void TicketThreadPresenter::apply(TicketThread thread) {
    for (const TicketMessageInfo& message : thread.messages) {
        for (const TicketAttachmentInfo& file : message.attachments)
            m_attachments.insert(file.id, file);
    }
    // Only what the page shows of the ticket decides whether it changed.
    const bool ticketChanges = !m_ticket || m_ticket->subject != thread.ticket.subject ||
                               m_ticket->status != thread.ticket.status ||
                               m_ticket->priority != thread.ticket.priority;
    // Must be worked out before m_ticket is overwritten on the next line, or each load would look
    // like the same conversation.
    const bool sameConversation = m_ticket && m_ticket->id == thread.ticket.id;
    // Only the ticket is moved out of thread; its messages are still needed below.
    m_ticket = std::move(thread.ticket);
    if (sameConversation) {
        m_messages.setMessages(thread.messages);
    } else {
        m_messages.showConversation(thread.messages);
    }
    // Only the first successful load changes loading() and shown() here; later ones find
    // m_messagesLoaded already true.
    const bool stateChanges = !m_messagesLoaded;
    m_messagesLoaded = true;
    if (ticketChanges) emit ticketChanged();
    if (stateChanges) emit viewStateChanged();
    requestScrollToEnd();
}

// The zero timer waits for the next turn of the event loop. With this as its context, it does not
// fire once the presenter is destroyed.
void TicketThreadPresenter::requestScrollToEnd() {
    // After the rows' signals; the view scrolls once it has laid them out.
    QTimer::singleShot(0, this, &TicketThreadPresenter::scrollToEnd);
}

// If the load fails, loadFailed() becomes true only when no thread has been loaded yet.
QCoro::Task<void> TicketThreadPresenter::loadTask() {
    if (!m_ticketId) co_return;
    // Copied because m_ticketId can be changed or cleared while the request runs.
    const qint64 id = *m_ticketId;
    // Clears the error of an earlier try, so a retry on an empty page shows as loading.
    setFailed(false);
    auto thread = co_await ScreenCall::run(this, [id] { return ticketsApiProvider().thread(id); },
                                           {.what = "ticket load", .toSession = true});
    // Checked first, because everything after it uses members.
    if (thread.gone()) co_return;
    if (thread) {
        apply(std::move(*thread));
        co_return;
    }
    // A failed reload keeps what is shown, without a message.
    setFailed(!m_messagesLoaded);
}

// m_busy is held from the request to the end of the reload that follows, so a second reply cannot
// start before the first has had its chance to appear.
QCoro::Task<void> TicketThreadPresenter::sendTask() {
    if (m_busy || !m_ticketId) co_return;
    // "  hi " is sent as "hi". Blank text sends nothing, even with images waiting.
    const QString text = m_reply.trimmed();
    if (text.isEmpty()) co_return;
    const qint64 id = *m_ticketId;
    // A copy: what is sent cannot change under the request.
    QList<PendingImage> images = m_images.images();
    setBusy(true);
    auto sent = co_await ScreenCall::run(
        this, [&] { return ticketsApiProvider().reply(id, text, std::move(images)); },
        {.what = "ticket reply", .toSession = true, .toastKey = "support.send_failed"});
    if (sent.gone()) co_return;
    if (sent) {
        // Cleared before the reload: the reply has been accepted, so a reload that fails must not
        // leave it in the field to be sent twice.
        setReply(QString());
        m_images.clear();
        // loadTask() returns normally even when the presenter went away during its wait, so the
        // guarded pointer has to tell whether m_busy can still be reset.
        QPointer<TicketThreadPresenter> self(this);
        co_await loadTask();
        if (self) setBusy(false);
        co_return;
    }
    // The text and the images stay for another try.
    setBusy(false);
}

QCoro::Task<bool> TicketThreadPresenter::openAttachmentTask(qint64 attachmentId) {
    // An id that did not come with a loaded thread is refused without a request.
    const auto known = m_attachments.constFind(attachmentId);
    if (known == m_attachments.cend()) co_return false;
    // A copy, because a load that finishes during the download can insert into m_attachments and
    // invalidate the iterator.
    const TicketAttachmentInfo file = *known;
    QByteArray bytes;
    // Looked up by key and not by asking whether attachmentBytes() is empty, so an empty file that
    // was downloaded counts as cached.
    if (const auto cached = m_attachmentCache.constFind(attachmentId);
        cached != m_attachmentCache.cend()) {
        bytes = *cached;
    } else {
        // Not handed to the session: a failed download only says so.
        auto downloaded = co_await ScreenCall::run(
            this, [attachmentId] { return ticketsApiProvider().attachmentBytes(attachmentId); },
            {.what = "ticket attachment download", .toastKey = "support.load_failed"});
        if (downloaded.gone() || !downloaded) co_return false;
        bytes = std::move(*downloaded);
    }
    // Stored before the signal, since a receiver reads the bytes back through attachmentBytes().
    m_attachmentCache.insert(attachmentId, bytes);
    emit attachmentReady(file.id, file.name, file.mime);
    co_return true;
}

// Saves only from the cache and never downloads: an attachment that was not opened first gives
// false. The info and the bytes are copied, so the hashes may change while the save runs.
QCoro::Task<bool> TicketThreadPresenter::saveAttachmentTask(qint64 attachmentId) {
    const auto cached = m_attachmentCache.constFind(attachmentId);
    if (cached == m_attachmentCache.cend()) co_return false;
    const TicketAttachmentInfo file = m_attachments.value(attachmentId);
    QByteArray bytes = *cached;
    // Saving fails without a message: the dialog simply stays open.
    auto saved = co_await ScreenCall::run(
        this,
        [&] { return SavePanel::save(std::move(bytes), suggestedFileName(file.name), file.mime); },
        {.what = "ticket attachment save"});
    // Both are needed: the call went through, and its own result is true.
    co_return saved&&*saved;
}

// The new status is not set here but comes with the reload. Nothing touches a member after that
// wait, so no guarded pointer is needed as in sendTask().
QCoro::Task<void> TicketThreadPresenter::closeTask() {
    if (!m_ticketId) co_return;
    const qint64 id = *m_ticketId;
    // This local hides the closed() getter for the rest of the method.
    auto closed = co_await ScreenCall::run(
        this, [id] { return ticketsApiProvider().close(id); },
        {.what = "ticket close", .toSession = true, .toastKey = "support.send_failed"});
    if (closed && !closed.gone()) co_await loadTask();
}

void TicketThreadPresenter::load() {
    ScreenCall::start(this, loadTask(), "ticket load");
}

void TicketThreadPresenter::send() {
    ScreenCall::start(this, sendTask(), "ticket reply");
}

// addPendingImage() does the appending itself; only a refusal comes back here, to be passed on as
// a signal. A cancelled pick gives no message and emits nothing.
void TicketThreadPresenter::addImage() {
    ScreenCall::start(this, addPendingImage(&m_images), "ticket reply image",
                      [this](const std::optional<QString>& refused) {
                          if (refused) emit imageRefused(*refused);
                      });
}

void TicketThreadPresenter::openAttachment(qint64 attachmentId) {
    ScreenCall::start(this, openAttachmentTask(attachmentId), "ticket attachment");
}

void TicketThreadPresenter::saveAttachment(qint64 attachmentId) {
    ScreenCall::start(this, saveAttachmentTask(attachmentId), "ticket attachment save");
}

void TicketThreadPresenter::close() {
    ScreenCall::start(this, closeTask(), "ticket close");
}

#include "moc_ticket_thread_presenter.cpp"
