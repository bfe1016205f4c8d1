#pragma once

#include "features/auth/auth_screen_presenter.h"
#include "features/auth/resend_cooldown.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QString>

// A screen that takes an e-mailed 6-digit code: the code as typed (the sixth
// character submits unless a request runs) and the resend button's cool-down.
class CodeScreenPresenter : public AuthScreenPresenter {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(int cooldown READ cooldown NOTIFY cooldownChanged)
    Q_PROPERTY(bool canResend READ canResend NOTIFY cooldownChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY cooldownChanged)

  public:
    static constexpr int kCodeLength = 6;

    explicit CodeScreenPresenter(QObject *parent = nullptr);

    [[nodiscard]] QString email() const { return m_email; }
    void setEmail(const QString& email);
    [[nodiscard]] QString code() const { return m_code; }
    void setCode(const QString& code);
    [[nodiscard]] int cooldown() const { return m_cooldown.seconds(); }
    [[nodiscard]] bool cooldownRunning() const { return m_cooldown.running(); }
    [[nodiscard]] bool canResend() const { return m_cooldown.seconds() <= 0; }
    // The wait with the live count, or "resend" once it reached 0.
    [[nodiscard]] QString resendLabel() const;

    Q_INVOKABLE void submit();
    Q_INVOKABLE void resend();
    QCoro::Task<void> submitTask();
    virtual QCoro::Task<void> resendTask() = 0;

    ResendCooldown& cooldownForTesting() { return m_cooldown; }

  signals:
    void emailChanged();
    void codeChanged();
    void cooldownChanged();
    // Signed in: the account pages go, back to the first route.
    void signedIn();

  protected:
    // Sends the code (exactly six Latin digits); throws what the server said.
    virtual QCoro::Task<void> sendCode(QString code) = 0;
    void startCooldown() { m_cooldown.start(); }

  private:
    QString m_email;
    QString m_code;
    ResendCooldown m_cooldown;
};
