/*
 * Keeps the six typed registration values and, apart from them, one message for each. QML writes
 * the inputs through the MEMBER properties, or setFields() replaces them together; the messages
 * are read-only to QML and change only when a submit runs the check. Each group shares one notify
 * signal, so a change to one value makes bindings on its whole group read again.
 */
#pragma once

#include "features/auth/auth_screen_presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QString>

// Creates an account. Every field is checked on submit, each showing its own
// message; the server then e-mails the first verification code.
class RegisterScreenPresenter : public AuthScreenPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString firstName MEMBER m_firstName NOTIFY fieldsChanged)
    Q_PROPERTY(QString lastName MEMBER m_lastName NOTIFY fieldsChanged)
    Q_PROPERTY(QString mobile MEMBER m_mobile NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordConfirm MEMBER m_passwordConfirm NOTIFY fieldsChanged)
    Q_PROPERTY(bool obscure READ obscure NOTIFY obscureChanged)
    Q_PROPERTY(QString firstNameError READ firstNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString lastNameError READ lastNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString mobileError READ mobileError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordConfirmError READ passwordConfirmError NOTIFY fieldErrorsChanged)

  public:
    // Compared with QString::size(), so it counts UTF-16 units: seven fail, eight pass.
    static constexpr int kMinPasswordLength = 8;

    using AuthScreenPresenter::AuthScreenPresenter;

    // Serves two roles: the typed values given to setFields(), and the messages in m_errors, where
    // empty means the field passed.
    struct Fields {
        QString firstName, lastName, mobile, email, password, passwordConfirm;
    };
    void setFields(const Fields& fields);

    [[nodiscard]] bool obscure() const { return m_obscure; }
    // Like the other messages, empty until a submit finds a fault, and empty again once a later
    // submit finds the field in order.
    [[nodiscard]] QString firstNameError() const { return m_errors.firstName; }
    [[nodiscard]] QString lastNameError() const { return m_errors.lastName; }
    [[nodiscard]] QString mobileError() const { return m_errors.mobile; }
    [[nodiscard]] QString emailError() const { return m_errors.email; }
    [[nodiscard]] QString passwordError() const { return m_errors.password; }
    [[nodiscard]] QString passwordConfirmError() const { return m_errors.passwordConfirm; }

    Q_INVOKABLE void toggleObscure();
    Q_INVOKABLE void submit();
    // The awaitable form of submit(), for a caller that must know when the attempt has finished.
    QCoro::Task<void> submitTask();

  signals:
    void fieldsChanged();
    void obscureChanged();
    void fieldErrorsChanged();
    // The account exists and the first code is on its way: verify next.
    void registered(const QString& email);

  private:
    // Updates m_errors as well as returning whether all six messages are empty.
    bool validate();

    // The MEMBER properties above name these directly, so a rename must be made in both places.
    QString m_firstName, m_lastName, m_mobile, m_email, m_password, m_passwordConfirm;
    bool m_obscure = true;
    // Outcome of the last check, kept so that the next one can tell whether anything changed.
    Fields m_errors;
};
