/*
 * Reads a client, its account and its projects once into members, from which the getters, the
 * reminder and the contact verbs then work. The four contact verbs run inside guarded() and open
 * their link through openLink(), which reports a link that did not open. The statement export runs
 * as a coroutine, with m_exporting barring a second one meanwhile. Opening a link or writing a
 * statement can outlast the presenter, so a QPointer is checked before it is touched again.
 */
#include "features/clients/client_sheet_presenter.h"

#include "core/finance/finance_vocab.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/platform/clipboard.h"
#include "core/platform/messaging.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/session/session.h"
#include "core/utils/formats.h"
#include "features/clients/client_links.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <exception>

namespace {

QString senderName() {
    const auto& user = sessionProvider().state().user;
    return user ? user->fullName() : QString();
}

}  // namespace

std::optional<QString> reminderFor(const Client& client, const ClientAccount& account,
                                   const QString& sender) {
    const qint64 balance = account.balance();
    if (balance < 1) return std::nullopt;
    QStringList numbers;
    for (const Invoice& i : account.invoices) {
        // Invoices that are no longer open stay in the account but are not named in the reminder.
        if (MoneyRules::isOpen(i.status)) numbers.append(i.number);
    }
    return paymentReminderText(balance, client.name, numbers, sender);
}

ClientSheetPresenter::ClientSheetPresenter(QObject *parent) : ScreenReporter(parent) {}

void ClientSheetPresenter::setClientUuid(const QString& uuid) {
    // There is no test for an unchanged uuid, so setting the same one again takes a fresh
    // snapshot.
    m_uuid = uuid;
    m_client = clientsRepoProvider().byUuid(uuid);
    // An unknown uuid gets an empty account, so no figures of the client shown before remain.
    m_account = m_client ? ClientAccount::of(uuid) : ClientAccount{};
    m_projects.clear();
    if (m_client) {
        for (const Project& p : projectsRepoProvider().items()) {
            if (p.clientUuid != uuid) continue;
            m_projects.append(
                QVariantMap{{QStringLiteral("uuid"), p.uuid}, {QStringLiteral("title"), p.title}});
        }
    }
    emit snapshotChanged();
}

bool ClientSheetPresenter::canMessage() const {
    return m_client && Messaging::canMessage(m_client->phone);
}

QString ClientSheetPresenter::balanceText() const {
    const qint64 balance = m_account.balance();
    return Localization::text("clients.balance") + Formats::colon() +
           Formats::money(balance < 0 ? 0 : balance) + u' ' + Localization::text("common.toman");
}

QString ClientSheetPresenter::accountText() const {
    QString text =
        Localization::text("clients.open_invoices",
                           {{QStringLiteral("count"), Formats::number(m_account.openInvoices())}});
    if (const auto last = m_account.lastPaymentDate()) {
        text += QStringLiteral(" · ") + Localization::text("clients.last_payment") +
                Formats::colon() + Formats::date(*last);
    }
    return text;
}

QString ClientSheetPresenter::reminder() const {
    if (!m_client) return {};
    return reminderFor(*m_client, m_account, senderName()).value_or(QString());
}

// Runs one verb and turns whatever it throws into a log line and a failed() signal. The pointer is
// taken before fn() runs, because the presenter may be gone by the time it throws.
template <class Fn>
void ClientSheetPresenter::guarded(const char *what, Fn&& fn) {
    const QPointer<ClientSheetPresenter> self(this);
    try {
        fn();
    } catch (...) {
        ScreenCall::logFailure(what, std::current_exception());
        if (self) emit failed(QStringLiteral("common.error_failed"));
    }
}

void ClientSheetPresenter::openLink(const std::optional<QUrl>& link) {
    // The system may take its time to answer, and the sheet may go meanwhile.
    const QPointer<ClientSheetPresenter> self(this);
    // A missing link counts as not opened, so it is reported just like one the system refused. The
    // callers make this their last step and touch no member afterwards.
    const bool opened = link && ClientLinks::launchLink(*link);
    if (!opened && self) emit failed(QStringLiteral("clients.contact_failed"));
}

void ClientSheetPresenter::call() {
    guarded("client call link", [&] {
        if (m_client && !m_client->phone.isEmpty()) openLink(ClientLinks::tel(m_client->phone));
    });
}

void ClientSheetPresenter::mail() {
    guarded("client mail link", [&] {
        if (m_client && !m_client->email.isEmpty()) openLink(ClientLinks::mailto(m_client->email));
    });
}

void ClientSheetPresenter::openWhatsapp() {
    guarded("client WhatsApp link", [&] {
        // The reminder may be empty here; the chat link is then still opened, with an empty text.
        if (m_client) openLink(Messaging::whatsapp(m_client->phone, reminder()));
    });
}

void ClientSheetPresenter::openTelegram() {
    guarded("client Telegram link", [&] {
        if (!m_client) return;
        const auto link = Messaging::telegram(m_client->phone);
        const QString text = reminder();
        // The link is made from the phone alone, so the reminder travels by the clipboard. It is
        // copied before the link opens, and the clipboard is left as it was when there is no link
        // or no reminder.
        if (link && !text.isEmpty()) {
            clipboardProvider().setText(text);
            emit done(QStringLiteral("clients.message_copied"));
        }
        openLink(link);
    });
}

void ClientSheetPresenter::exportStatement() {
    if (m_exporting || !m_client) return;
    // Set before the task starts, so that another tap is already turned away by the check above.
    setExporting(true);
    ScreenCall::start(this, exportTask(*m_client), "client statement");
}

// Takes its own copy of the client, since m_client may be replaced while the statement is being
// written.
QCoro::Task<void> ClientSheetPresenter::exportTask(Client client) {
    const QPointer<ClientSheetPresenter> self(this);
    QCoro::Task<void> task = exportClientStatement(std::move(client));
    co_await std::move(task);
    if (self) self->setExporting(false);
}

void ClientSheetPresenter::setExporting(bool exporting) {
    if (m_exporting == exporting) return;
    m_exporting = exporting;
    emit exportingChanged();
}

#include "moc_client_sheet_presenter.cpp"
