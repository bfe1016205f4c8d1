#pragma once

#include "core/models/models.h"
#include "features/clients/client_statement.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>

#include <optional>

// The payment reminder the messenger chips carry: none unless the client
// owes at least 1 toman; otherwise the reminder with the numbers of the
// account's unpaid invoices and the sender's name ("" without a user).
[[nodiscard]] std::optional<QString> reminderFor(const Client& client, const ClientAccount& account,
                                                 const QString& senderName);

// The client sheet: what it shows is read once when the client is set, so a
// sync while it is open changes nothing on it. Its verbs never throw: a
// failure is a debug line and the toast "common.error_failed".
class ClientSheetModel : public QObject {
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
    explicit ClientSheetModel(QObject *parent = nullptr);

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

    Q_INVOKABLE void call(QQuickItem *context);
    Q_INVOKABLE void mail(QQuickItem *context);
    Q_INVOKABLE void openWhatsapp(QQuickItem *context);
    Q_INVOKABLE void openTelegram(QQuickItem *context);
    // A second tap while a statement is being written is ignored.
    Q_INVOKABLE void exportStatement(QQuickItem *context);

  signals:
    void snapshotChanged();
    void exportingChanged();

  private:
    QCoro::Task<void> exportTask(QPointer<QQuickItem> context, Client client);
    void setExporting(bool exporting);

    QString m_uuid;
    std::optional<Client> m_client;
    ClientAccount m_account;
    QVariantList m_projects;
    bool m_exporting = false;
};
