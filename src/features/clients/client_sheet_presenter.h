#pragma once

#include "core/models/models.h"
#include "core/screens/screen_reporter.h"
#include "features/clients/client_statement.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <optional>

// The payment reminder the messenger chips carry: none unless the client
// owes at least 1 toman; otherwise the reminder with the numbers of the
// account's unpaid invoices and the sender's name ("" without a user).
[[nodiscard]] std::optional<QString> reminderFor(const Client& client, const ClientAccount& account,
                                                 const QString& senderName);

// The client sheet: what it shows is read once when the client is set, so a
// sync while it is open changes nothing on it. Its verbs never throw: a
// failure is a debug line and the report "common.error_failed"; a link the
// system will not open reports "clients.contact_failed".
class ClientSheetPresenter : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString clientUuid READ clientUuid WRITE setClientUuid NOTIFY snapshotChanged)
    Q_PROPERTY(bool found READ found NOTIFY snapshotChanged)
    Q_PROPERTY(QString name READ name NOTIFY snapshotChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY snapshotChanged)
    Q_PROPERTY(QString email READ email NOTIFY snapshotChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY snapshotChanged)
    Q_PROPERTY(bool canMessage READ canMessage NOTIFY snapshotChanged)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY snapshotChanged)
    Q_PROPERTY(bool settled READ settled NOTIFY snapshotChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY snapshotChanged)
    Q_PROPERTY(QString accountText READ accountText NOTIFY snapshotChanged)
    // [{uuid, title}] in the projects list's order.
    Q_PROPERTY(QVariantList projects READ projects NOTIFY snapshotChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

  public:
    explicit ClientSheetPresenter(QObject *parent = nullptr);

    [[nodiscard]] QString clientUuid() const { return m_uuid; }
    void setClientUuid(const QString& uuid);

    [[nodiscard]] bool found() const { return m_client.has_value(); }
    [[nodiscard]] QString name() const { return m_client ? m_client->name : QString(); }
    [[nodiscard]] QString phone() const { return m_client ? m_client->phone : QString(); }
    [[nodiscard]] QString email() const { return m_client ? m_client->email : QString(); }
    [[nodiscard]] QString notes() const { return m_client ? m_client->notes : QString(); }
    [[nodiscard]] bool canMessage() const;
    [[nodiscard]] bool hasAccount() const { return !m_account.isEmpty(); }
    [[nodiscard]] bool settled() const { return m_account.balance() <= 0; }
    [[nodiscard]] QString balanceText() const;
    [[nodiscard]] QString accountText() const;
    [[nodiscard]] QVariantList projects() const { return m_projects; }
    [[nodiscard]] bool exporting() const { return m_exporting; }
    [[nodiscard]] const ClientAccount& account() const { return m_account; }

    // The reminder for the chips, made now from the account read at opening;
    // empty when there is none.
    Q_INVOKABLE [[nodiscard]] QString reminder() const;

    Q_INVOKABLE void call();
    Q_INVOKABLE void mail();
    Q_INVOKABLE void openWhatsapp();
    // Telegram links take no text, so the reminder goes to the clipboard
    // first (reported as done "clients.message_copied"), then the chat opens.
    Q_INVOKABLE void openTelegram();
    // A second tap while a statement is being written is ignored.
    Q_INVOKABLE void exportStatement();

  signals:
    void snapshotChanged();
    void exportingChanged();

  private:
    QCoro::Task<void> exportTask(Client client);
    void setExporting(bool exporting);
    // Runs a verb: whatever it throws is one debug line and the failure
    // report, never an escape into the event loop.
    template <class Fn>
    void guarded(const char *what, Fn&& fn);
    // Hands the link (none: a number without one) to the system; a refusal
    // is reported unless the sheet went meanwhile.
    void openLink(const std::optional<QUrl>& link);

    QString m_uuid;
    std::optional<Client> m_client;
    ClientAccount m_account;
    QVariantList m_projects;
    bool m_exporting = false;
};
