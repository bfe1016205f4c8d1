#pragma once

#include "features/auth/code_screen_presenter.h"

#include <QtQml/qqmlregistration.h>

// Proves the e-mail address with the code the server e-mailed; success signs
// the user in.
class VerifyScreenPresenter : public CodeScreenPresenter {
    Q_OBJECT
    QML_ELEMENT
    // Ask for a new code on opening (the sign-in screen sends unverified users here).
    Q_PROPERTY(bool resendOnOpen READ resendOnOpen WRITE setResendOnOpen NOTIFY resendOnOpenChanged)

  public:
    using CodeScreenPresenter::CodeScreenPresenter;

    [[nodiscard]] bool resendOnOpen() const { return m_resendOnOpen; }
    void setResendOnOpen(bool resend);

    // After registration the first code is already on its way: just count.
    Q_INVOKABLE void open();
    QCoro::Task<void> openTask();
    QCoro::Task<void> resendTask() override;

  signals:
    void resendOnOpenChanged();

  protected:
    QCoro::Task<void> sendCode(QString code) override;

  private:
    bool m_resendOnOpen = false;
};
