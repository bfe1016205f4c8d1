#pragma once

#include "core/screens/screen_reporter.h"
#include "features/auth/auth_screen_presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QPointer>
#include <QString>

// Password reset on one page: first a code is e-mailed to the address (which
// is then locked), then that code and a new password sign the user in.
class ForgotScreenPresenter : public AuthScreenPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged)
    Q_PROPERTY(bool obscure READ obscure NOTIFY obscureChanged)

  public:
    static constexpr int kCodeLength = 6;
    static constexpr int kMinPasswordLength = 8;

    using AuthScreenPresenter::AuthScreenPresenter;

    void setFields(const QString& email, const QString& code, const QString& newPassword);
    [[nodiscard]] bool codeSent() const { return m_codeSent; }
    [[nodiscard]] bool obscure() const { return m_obscure; }

    Q_INVOKABLE void toggleObscure();
    // The filled button: send the code, or reset once it was sent.
    Q_INVOKABLE void submit();
    // "Resend code": the first step again, for the same address.
    Q_INVOKABLE void sendCode();
    QCoro::Task<void> sendCodeTask();
    QCoro::Task<void> resetTask();

  signals:
    void fieldsChanged();
    void codeSentChanged();
    void obscureChanged();
    // Signed in with the new password: back to the first route.
    void resetDone();

  private:
    QString m_email;
    QString m_code;
    QString m_newPassword;
    bool m_codeSent = false;
    bool m_obscure = true;
};
