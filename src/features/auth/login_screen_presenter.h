#pragma once

#include "features/auth/auth_screen_presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QString>

// The sign-in screen: the typed e-mail and password, their field messages,
// and the banner, which shows the last failure or else the session notice
// (why the account was signed out or refused).
class LoginScreenPresenter : public AuthScreenPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool obscure READ obscure NOTIFY obscureChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString banner READ banner NOTIFY bannerChanged)

  public:
    explicit LoginScreenPresenter(QObject *parent = nullptr);

    [[nodiscard]] QString email() const { return m_email; }
    void setEmail(const QString& email);
    [[nodiscard]] QString password() const { return m_password; }
    void setPassword(const QString& password);
    [[nodiscard]] bool obscure() const { return m_obscure; }
    [[nodiscard]] QString emailError() const { return m_emailError; }
    [[nodiscard]] QString passwordError() const { return m_passwordError; }
    [[nodiscard]] QString banner() const;

    Q_INVOKABLE void toggleObscure();
    // The button and Enter in the password field.
    Q_INVOKABLE void submit();
    QCoro::Task<void> submitTask();

  signals:
    void emailChanged();
    void passwordChanged();
    void obscureChanged();
    void fieldErrorsChanged();
    void bannerChanged();
    // The address was never verified: open verification, asking for a code.
    void verifyRequested(const QString& email);
    // The account asks for a second factor; its code is on the way.
    void twoFactorRequested(const QString& email, const QString& password);

  private:
    bool validate();

    QString m_email;
    QString m_password;
    bool m_obscure = true;
    QString m_emailError;
    QString m_passwordError;
};
