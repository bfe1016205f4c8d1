/*
 * Drives one support conversation: it loads a ticket's thread, sends replies with images, fetches
 * and saves attachments, and closes the ticket. View calls such as send() start a coroutine and
 * return without waiting for the server; the matching task awaits the API, checks that the
 * controller still exists where it needs it again, then updates members and emits signals. Sending
 * and closing both finish with loadTask(), and apply() is the one place where a fetched thread
 * enters the ticket, the message model and the attachment index. Opening an attachment fills a
 * byte cache, which has to happen before that attachment can be saved.
 */
#include "features/support/ticket_thread_screen.h"

#include "core/api/api_exception.h"
#include "core/l10n/localization.h"
#include "core/platform/save_panel.h"
#include "core/session/session.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/snack_host.h"
#include "core/widgets/text_limit.h"

#include <QDebug>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTimer>

#include <exception>
#include <memory>

// ---- TicketMessageListModel ----

TicketMessageListModel::TicketMessageListModel(QObject *parent) : QAbstractListModel(parent) {}

int TicketMessageListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent means a view is asking for the children of a row, and rows have
    // none.
    return parent.isValid() ? 0 : count();
}

QVariant TicketMessageListModel::data(const QModelIndex& index, int role) const {
    // An index made before a reset may point past the end of a shorter list, so the row is checked
    // against the current count.
    if (!index.isValid() || index.row() >= count()) return {};
    const TicketMessageInfo& message = m_messages[index.row()];
    switch (role) {
        case FromAdminRole:
            return message.fromAdmin;
        case BodyRole:
            return message.body;
        // A message without a time shows no date at all, not a dash.
        case DateTextRole:
            return message.createdAt ? Formats::date(*message.createdAt) : QString();
        case AttachmentsRole:
            return attachmentList(message.attachments);
        default:
            return {};
    }
}

QHash<int, QByteArray> TicketMessageListModel::roleNames() const {
    // QML delegates bind to these names, so renaming one breaks them without a compile error here.
    return {{FromAdminRole, "fromAdmin"},
            {BodyRole, "body"},
            {DateTextRole, "dateText"},
            {AttachmentsRole, "attachments"}};
}

// Resets the whole model instead of comparing rows. The old count is kept because replacing 4
// messages by 4 others changes the rows but not the count property. countChanged goes out after
// endResetModel(), when views already see the new rows.
void TicketMessageListModel::setMessages(QList<TicketMessageInfo> messages) {
    const int before = count();
    beginResetModel();
    m_messages = std::move(messages);
    endResetModel();
    if (count() != before) emit countChanged();
}

QString TicketMessageListModel::attachmentLabel(const QString& name) {
    // Counted in characters, so a cut never splits a surrogate pair.
    const QList<uint> characters = name.toUcs4();
    // With a limit of 22, a name of exactly 22 characters is returned whole and one of 23 becomes
    // its first 22 plus the ellipsis. An emoji outside the basic plane counts as one here, where
    // name.size() would count two.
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

// ---- TicketThreadController ----

TicketThreadController::TicketThreadController(QObject *parent)
    : QObject(parent), m_messages(this), m_images(this) {
    // The image list is one of the two inputs of canAddImage(); the other, m_busy, is covered by
    // setBusy(). A further input would need the same call, or bindings to the property would go
    // stale.
    connect(&m_images, &PendingImageList::countChanged, this,
            &TicketThreadController::notifyCanAddImage);
}

// The QML engine calls this before it assigns properties, and until componentComplete() the flag
// holds back the load in setTicketId(). An object created directly in C++ gets neither call and
// keeps the initial true, so there setTicketId() loads at once.
void TicketThreadController::classBegin() {
    m_completed = false;
}

void TicketThreadController::componentComplete() {
    m_completed = true;
    // The page's id arrives before this point: the one load of the opening.
    if (m_ticketId) load();
}

void TicketThreadController::setPage(QQuickItem *page) {
    updateProperty(m_page, page, this, &TicketThreadController::pageChanged);
}

void TicketThreadController::setTicketId(qint64 id) {
    // An unset optional differs from every number, so a first id of 0 still counts as a change.
    // Setting the same id again does not reload; load() does that.
    if (m_ticketId == id) return;
    m_ticketId = id;
    emit ticketIdChanged();
    if (m_completed) load();
}

QVariant TicketThreadController::ticketIdValue() const {
    return m_ticketId ? QVariant(*m_ticketId) : QVariant();
}

void TicketThreadController::setTicketIdValue(const QVariant& value) {
    bool ok = false;
    // The number 42 and the string "42" both convert and set the id 42. The string "abc" fails to
    // convert, and an undefined or null value skips the conversion, so ok stays false and the id
    // is cleared below.
    const qint64 id = value.isValid() && !value.isNull() ? value.toLongLong(&ok) : 0;
    if (ok) {
        setTicketId(id);
        return;
    }
    if (!m_ticketId) return;
    m_ticketId.reset();
    emit ticketIdChanged();
}

QString TicketThreadController::title() const {
    return m_ticket ? m_ticket->subject : Localization::text("support.title");
}

QString TicketThreadController::status() const {
    return m_ticket ? m_ticket->status : QString();
}

// A closed ticket shows its note alone; any other joins the status and priority labels with a
// middle dot. Before the first load the text is empty.
QString TicketThreadController::statusText() const {
    if (!m_ticket) return {};
    if (m_ticket->isClosed()) return Localization::text("support.closed_note");
    return ticketStatusLabel(m_ticket->status) + QStringLiteral(" · ") +
           ticketPriorityLabel(m_ticket->priority);
}

QString TicketThreadController::statusIcon() const {
    return closed() ? QStringLiteral("lock") : QStringLiteral("forum");
}

void TicketThreadController::setReply(const QString& text) {
    const QString limited = TextLimit::limited(text, kMaxReplyLength);
    if (m_reply == limited) return;
    m_reply = limited;
    emit replyChanged();
}

void TicketThreadController::setFailed(bool failed) {
    updateProperty(m_failed, failed, this, &TicketThreadController::viewStateChanged);
}

void TicketThreadController::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged();
    // Has to follow the change of m_busy, from which canAddImage() is recomputed.
    notifyCanAddImage();
}

// m_canAddImage is the value last announced, while the property itself reads canAddImage().
// Comparing the two drops changes that do not alter the answer, such as a second image added while
// there is still room for more.
void TicketThreadController::notifyCanAddImage() {
    const bool now = canAddImage();
    if (now == m_canAddImage) return;
    m_canAddImage = now;
    emit canAddImageChanged();
}

QByteArray TicketThreadController::attachmentBytes(qint64 attachmentId) const {
    return m_attachmentCache.value(attachmentId);
}

QString TicketThreadController::suggestedFileName(const QString& name) {
    // The name comes from the server: a path in it must not steer the save
    // panel into another folder, whichever separator it uses.
    QString bare = QFileInfo(name).fileName();
    // lastIndexOf() gives -1 when the separator is absent, and adding 1 makes that 0, which keeps
    // the whole string. On Linux QFileInfo returns all of "..\pics\cat.png", as it has no slash,
    // and this cut leaves "cat.png".
    bare = bare.mid(bare.lastIndexOf(u'\\') + 1);
    bare = bare.mid(bare.lastIndexOf(u'/') + 1);
    bare.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    bare = bare.trimmed();
    // Tested after the cleaning, which can itself empty the name: "photos/" has no file part, and
    // a name of blanks is trimmed to nothing.
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QStringLiteral("image");
    return bare;
}

// Static and given its arguments by value, so it touches no member and can go on after the
// controller is destroyed. An exception from the hand-over is logged and counts as not handled,
// which leaves the failure to the caller.
QCoro::Task<bool> TicketThreadController::handledBySession(ApiException failure,
                                                           quint64 generation) {
    try {
        co_return co_await sessionProvider().handleApiFailure(failure, generation);
    } catch (const std::exception& e) {
        qDebug().noquote() << "ticket failure hand-over failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "ticket failure hand-over failed";
    }
    co_return false;
}

void TicketThreadController::apply(TicketThread thread) {
    // Indexed first, because the messages are moved away below. Entries are added or overwritten
    // but not removed, so attachments from earlier loads can still be opened.
    for (const TicketMessageInfo& message : thread.messages) {
        for (const TicketAttachmentInfo& file : message.attachments)
            m_attachments.insert(file.id, file);
    }
    // Only what the page shows of the ticket decides whether it changed.
    const bool ticketChanges = !m_ticket || m_ticket->subject != thread.ticket.subject ||
                               m_ticket->status != thread.ticket.status ||
                               m_ticket->priority != thread.ticket.priority;
    // The comparison above needs the old ticket, so it has to come before this move. ticketChanged
    // and viewStateChanged wait until ticket and messages are both stored, so their handlers read
    // the new thread.
    m_ticket = std::move(thread.ticket);
    m_messages.setMessages(std::move(thread.messages));
    const bool stateChanges = !m_messagesLoaded;
    m_messagesLoaded = true;
    if (ticketChanges) emit ticketChanged();
    if (stateChanges) emit viewStateChanged();
    requestScrollToEnd();
}

void TicketThreadController::requestScrollToEnd() {
    QQuickWindow *window = m_page ? m_page->window() : nullptr;
    // Without a window there is no frame to wait for, so the signal is put off to a later turn of
    // the event loop.
    if (!window) {
        QTimer::singleShot(0, this, &TicketThreadController::scrollToEnd);
        return;
    }
    // Once the new rows have been laid out and drawn.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, connection] {
            // Makes the connection a one-shot. Its handle exists only once connect() has returned,
            // after the lambda was created, so both reach it through a shared pointer. The queued
            // delivery matters because the threaded render loop emits frameSwapped on the render
            // thread, while this must run on the controller's.
            disconnect(*connection);
            emit scrollToEnd();
        },
        Qt::QueuedConnection);
    // Asks for a frame, since a window with nothing to redraw may not swap one.
    window->update();
}

QCoro::Task<void> TicketThreadController::loadTask() {
    if (!m_ticketId) co_return;
    const qint64 id = *m_ticketId;
    setFailed(false);
    QPointer<TicketThreadController> self(this);
    std::optional<TicketThread> thread;
    // C++ forbids co_await inside a catch block, so the exception is copied out and handed to the
    // session after it.
    std::optional<ApiException> serverFailure;
    // Read before the request, so a failure is reported with the generation in which the request
    // was sent, even if it has changed during the wait.
    const quint64 generation = sessionProvider().generation();
    try {
        thread = co_await ticketsApiProvider().thread(id);
    } catch (const ApiException& e) {
        serverFailure = e;
    } catch (const std::exception& e) {
        qDebug().noquote() << "ticket load failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "ticket load failed";
    }
    if (serverFailure) co_await handledBySession(*serverFailure, generation);
    // The page may have closed during either wait, so this check has to stand between the last
    // co_await and the first use of a member.
    if (!self) co_return;
    if (thread) {
        apply(std::move(*thread));
        co_return;
    }
    // Without any thread so far the page turns to its failed state. After an earlier success the
    // argument is false and the messages stay on show.
    setFailed(!m_messagesLoaded);
}

QCoro::Task<void> TicketThreadController::sendTask() {
    // No co_await lies between this test and setBusy(true), so a second call on the same thread
    // cannot slip in. setBusy(true) in turn follows the early returns, so none of them leaves the
    // page busy.
    if (m_busy || !m_ticketId) co_return;
    const QString text = m_reply.trimmed();
    if (text.isEmpty()) co_return;
    const qint64 id = *m_ticketId;
    const auto host = SnackHost::capture(m_page);
    // A copy: what is sent cannot change under the request.
    QList<PendingImage> images = m_images.images();
    setBusy(true);
    QPointer<TicketThreadController> self(this);
    std::optional<ApiException> serverFailure;
    bool failed = false;
    const quint64 generation = sessionProvider().generation();
    try {
        co_await ticketsApiProvider().reply(id, text, std::move(images));
    } catch (const ApiException& e) {
        serverFailure = e;
    } catch (const std::exception& e) {
        failed = true;
        qDebug().noquote() << "ticket reply failed:" << e.what();
    } catch (...) {
        failed = true;
        qDebug().noquote() << "ticket reply failed";
    }
    if (!serverFailure && !failed) {
        if (!self) co_return;
        // The draft goes before the reload: the server has accepted it, and if the reload failed,
        // leftover text could be sent twice. The page stays busy until the reload ends.
        setReply(QString());
        m_images.clear();
        co_await loadTask();
        if (self) setBusy(false);
        co_return;
    }
    bool handled = false;
    if (serverFailure) handled = co_await handledBySession(*serverFailure, generation);
    if (!self) co_return;
    // The text and the images stay for another try.
    if (!handled && host) host->show(Localization::text("support.send_failed"));
    setBusy(false);
}

QCoro::Task<bool> TicketThreadController::openAttachmentTask(qint64 attachmentId) {
    // An id that no loaded message carried is refused without a request.
    const auto known = m_attachments.constFind(attachmentId);
    if (known == m_attachments.cend()) co_return false;
    // Copied because a load that finishes during the download inserts into m_attachments, which
    // can invalidate the iterator.
    const TicketAttachmentInfo file = *known;
    const auto host = SnackHost::capture(m_page);
    QPointer<TicketThreadController> self(this);
    QByteArray bytes;
    bool failed = false;
    if (const auto cached = m_attachmentCache.constFind(attachmentId);
        cached != m_attachmentCache.cend()) {
        bytes = *cached;
    } else {
        // Not handed to the session: a failed download only says so.
        try {
            bytes = co_await ticketsApiProvider().attachmentBytes(attachmentId);
        } catch (const std::exception& e) {
            failed = true;
            qDebug().noquote() << "ticket attachment download failed:" << e.what();
        } catch (...) {
            failed = true;
            qDebug().noquote() << "ticket attachment download failed";
        }
    }
    if (!self) co_return false;
    if (failed) {
        if (host) host->show(Localization::text("support.load_failed"));
        co_return false;
    }
    // Must precede the signal, whose handlers read the bytes through attachmentBytes(). For a
    // cached attachment this stores the same bytes again, and the view is notified just as after a
    // download.
    m_attachmentCache.insert(attachmentId, bytes);
    emit attachmentReady(file.id, file.name, file.mime);
    co_return true;
}

// Works from the cache alone, so openAttachmentTask() must have succeeded for this id before;
// otherwise the panel does not open. All it needs is copied before the wait and no member is used
// afterwards, so it holds no QPointer.
QCoro::Task<bool> TicketThreadController::saveAttachmentTask(qint64 attachmentId) {
    const auto cached = m_attachmentCache.constFind(attachmentId);
    if (cached == m_attachmentCache.cend()) co_return false;
    const TicketAttachmentInfo file = m_attachments.value(attachmentId);
    QByteArray bytes = *cached;
    // Saving fails without a message: the dialog simply stays open.
    try {
        co_return co_await SavePanel::save(std::move(bytes), suggestedFileName(file.name),
                                           file.mime);
    } catch (const std::exception& e) {
        qDebug().noquote() << "ticket attachment save failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "ticket attachment save failed";
    }
    co_return false;
}

QCoro::Task<void> TicketThreadController::closeTask() {
    if (!m_ticketId) co_return;
    const qint64 id = *m_ticketId;
    const auto host = SnackHost::capture(m_page);
    QPointer<TicketThreadController> self(this);
    std::optional<ApiException> serverFailure;
    bool failed = false;
    const quint64 generation = sessionProvider().generation();
    try {
        co_await ticketsApiProvider().close(id);
    } catch (const ApiException& e) {
        serverFailure = e;
    } catch (const std::exception& e) {
        failed = true;
        qDebug().noquote() << "ticket close failed:" << e.what();
    } catch (...) {
        failed = true;
        qDebug().noquote() << "ticket close failed";
    }
    if (!serverFailure && !failed) {
        // The ticket is not marked closed locally; the reload fetches its new status and apply()
        // announces it.
        if (self) co_await loadTask();
        co_return;
    }
    bool handled = false;
    if (serverFailure) handled = co_await handledBySession(*serverFailure, generation);
    if (self && !handled && host) host->show(Localization::text("support.send_failed"));
}

void TicketThreadController::load() {
    // The lambda takes the controller as a parameter instead of capturing it. Parameters are
    // copied into the coroutine frame, while captures live in the lambda object, a temporary that
    // is gone after this statement though the coroutine may still be suspended. The wrappers below
    // depend on the same form.
    fireAndForget(
        [](TicketThreadController *self) -> QCoro::Task<void> { co_await self->loadTask(); }(this),
        "ticket load");
}

void TicketThreadController::send() {
    fireAndForget(
        [](TicketThreadController *self) -> QCoro::Task<void> { co_await self->sendTask(); }(this),
        "ticket reply");
}

void TicketThreadController::addImage() {
    fireAndForget(addPendingImage(&m_images, m_page), "ticket reply image");
}

void TicketThreadController::openAttachment(qint64 attachmentId) {
    fireAndForget(
        [](TicketThreadController *self, qint64 id) -> QCoro::Task<void> {
            co_await self->openAttachmentTask(id);
        }(this, attachmentId),
        "ticket attachment");
}

// Drops the task's result, so a caller of this form is not told whether the file was written.
void TicketThreadController::saveAttachment(qint64 attachmentId) {
    fireAndForget(
        [](TicketThreadController *self, qint64 id) -> QCoro::Task<void> {
            co_await self->saveAttachmentTask(id);
        }(this, attachmentId),
        "ticket attachment save");
}

void TicketThreadController::close() {
    fireAndForget(
        [](TicketThreadController *self) -> QCoro::Task<void> { co_await self->closeTask(); }(this),
        "ticket close");
}
