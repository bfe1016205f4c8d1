#pragma once

#include "core/session/auth_errors.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

// What an account operation of the profile page ended with: whether its sheet
// should close, and the toast it showed (empty: none).
struct ProfileOutcome {
    bool succeeded = false;
    QString toast;
    bool operator==(const ProfileOutcome&) const = default;
};

// The profile page's decisions: the fields are filled once from the signed-in
// user and the payment details when the page opens; saving checks them and
// sends them through the session; the sheets' operations go the same way.
// Only the second-factor state follows the session afterwards.
class ProfileScreenPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY mobileChanged)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString jobTitle READ jobTitle WRITE setJobTitle NOTIFY jobTitleChanged)
    Q_PROPERTY(QString payHolder READ payHolder WRITE setPayHolder NOTIFY payHolderChanged)
    Q_PROPERTY(QString payBank READ payBank WRITE setPayBank NOTIFY payBankChanged)
    Q_PROPERTY(QString payCard READ payCard WRITE setPayCard NOTIFY payCardChanged)
    Q_PROPERTY(QString paySheba READ paySheba WRITE setPaySheba NOTIFY payShebaChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY twoFactorEnabledChanged)
    Q_PROPERTY(bool passwordBusy READ passwordBusy NOTIFY passwordBusyChanged)
    Q_PROPERTY(bool twoFactorBusy READ twoFactorBusy NOTIFY twoFactorBusyChanged)
    Q_PROPERTY(bool deleteBusy READ deleteBusy NOTIFY deleteBusyChanged)

  public:
    static constexpr int kMinPasswordLength = 8;
    static constexpr int kCardDigits = 16;

    explicit ProfileScreenPresenter(QObject *parent = nullptr);

    [[nodiscard]] QString firstName() const { return m_firstName; }
    [[nodiscard]] QString lastName() const { return m_lastName; }
    [[nodiscard]] QString mobile() const { return m_mobile; }
    [[nodiscard]] QString email() const { return m_email; }
    [[nodiscard]] QString jobTitle() const { return m_jobTitle; }
    [[nodiscard]] QString payHolder() const { return m_payHolder; }
    [[nodiscard]] QString payBank() const { return m_payBank; }
    [[nodiscard]] QString payCard() const { return m_payCard; }
    [[nodiscard]] QString paySheba() const { return m_paySheba; }
    void setFirstName(const QString& value);
    void setLastName(const QString& value);
    void setMobile(const QString& value);
    void setJobTitle(const QString& value);
    void setPayHolder(const QString& value);
    void setPayBank(const QString& value);
    void setPayCard(const QString& value);
    void setPaySheba(const QString& value);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool twoFactorEnabled() const;
    [[nodiscard]] bool passwordBusy() const { return m_passwordBusy; }
    [[nodiscard]] bool twoFactorBusy() const { return m_twoFactorBusy; }
    [[nodiscard]] bool deleteBusy() const { return m_deleteBusy; }

    // The translation key of the first failing check of the fields, if any.
    [[nodiscard]] std::optional<QString> firstFailedCheck() const;
    // The field that check is about ("firstName", "mobile", "paySheba", ...),
    // or empty: the page moves the focus there after a refused save.
    Q_INVOKABLE QString fieldInError() const;
    // The card and Sheba as they are sent: Latin digits; the Sheba without
    // blanks and upper-cased.
    [[nodiscard]] static QString cardValue(const QString& text);
    [[nodiscard]] static QString shebaValue(const QString& text);

    // The confirmation phrase of the deletion sheet in the current language.
    [[nodiscard]] Q_INVOKABLE static QString deletePhrase();
    [[nodiscard]] Q_INVOKABLE bool canDelete(const QString& typedPhrase, const QString& phrase,
                                             const QString& password) const;

    // Fire-and-forget forms for the view; the sheets close on the done signals.
    Q_INVOKABLE void save();
    Q_INVOKABLE void changePassword(const QString& current, const QString& next);
    Q_INVOKABLE void setTwoFactor(bool enabled, const QString& password);
    Q_INVOKABLE void deleteAccount(const QString& password);

    // A second call while the same operation runs does nothing (and gives
    // an outcome that did not succeed, without a toast).
    QCoro::Task<ProfileOutcome> saveTask();
    QCoro::Task<ProfileOutcome> changePasswordTask(QString current, QString next);
    QCoro::Task<ProfileOutcome> setTwoFactorTask(bool enabled, QString password);
    QCoro::Task<ProfileOutcome> deleteAccountTask(QString password);

  signals:
    // What an operation came to, for the page's toast: a success's key, or a
    // refusal's key with the arguments its text takes.
    void done(const QString& key);
    void failed(const QString& key, const QVariantMap& args);
    void firstNameChanged();
    void lastNameChanged();
    void mobileChanged();
    void jobTitleChanged();
    void payHolderChanged();
    void payBankChanged();
    void payCardChanged();
    void payShebaChanged();
    void busyChanged();
    void errorChanged();
    void twoFactorEnabledChanged();
    void passwordBusyChanged();
    void twoFactorBusyChanged();
    void deleteBusyChanged();
    void passwordDone();
    void twoFactorDone();
    void deleteDone();

  private:
    void setError(const QString& error);
    // The outcome whose toast says text; reported as done or failed.
    ProfileOutcome announce(bool succeeded, const AuthErrorText& text);
    QString m_firstName, m_lastName, m_mobile, m_email, m_jobTitle;
    QString m_payHolder, m_payBank, m_payCard, m_paySheba;
    bool m_busy = false;
    bool m_passwordBusy = false;
    bool m_twoFactorBusy = false;
    bool m_deleteBusy = false;
    bool m_twoFactor = false;
    QString m_error;
};
