#pragma once

#include "features/auth/code_screen_presenter.h"

#include <QtQml/qqmlregistration.h>

// The second factor of a sign-in: the code e-mailed for the e-mail and
// password just used. A new code comes with a new sign-in attempt.
class TwoFactorScreenPresenter : public CodeScreenPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

  public:
    using CodeScreenPresenter::CodeScreenPresenter;

    [[nodiscard]] QString password() const { return m_password; }
    void setPassword(const QString& password);

    // The attempt that opened the screen has just sent a code.
    Q_INVOKABLE void open() { startCooldown(); }
    QCoro::Task<void> resendTask() override;

  signals:
    void passwordChanged();

  protected:
    QCoro::Task<void> sendCode(QString code) override;

  private:
    QString m_password;
};
