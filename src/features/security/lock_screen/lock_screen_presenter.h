#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

// The lock screen's state: the digits typed so far (always Latin), whether
// the last complete PIN was wrong, and the biometric key. One per shown lock
// screen: the next locking starts afresh.
class LockScreenPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int typed READ typed NOTIFY pinChanged)
    Q_PROPERTY(bool error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool bioAvailable READ bioAvailable NOTIFY bioChanged)
    Q_PROPERTY(bool bioBusy READ bioBusy NOTIFY bioChanged)
    // The ten digit keys' labels, "0" first: Persian digits under fa.
    Q_PROPERTY(QStringList keyLabels READ keyLabels NOTIFY keyLabelsChanged)
    Q_PROPERTY(QString message READ message NOTIFY errorChanged)

  public:
    static constexpr int kPinLength = 4;

    explicit LockScreenPresenter(QObject *parent = nullptr);

    [[nodiscard]] int typed() const { return int(m_pin.size()); }
    [[nodiscard]] const QString& pin() const { return m_pin; }
    [[nodiscard]] bool error() const { return m_error; }
    [[nodiscard]] bool bioAvailable() const { return m_bioAvailable; }
    [[nodiscard]] bool bioBusy() const { return m_bioBusy; }
    [[nodiscard]] QStringList keyLabels() const;
    [[nodiscard]] QString message() const;

    // Offers biometrics when the lock allows them and the device has them,
    // and then prompts at once.
    Q_INVOKABLE void prepare();
    Q_INVOKABLE void press(int digit);
    Q_INVOKABLE void backspace();
    // A key of a physical keyboard: a digit of any script types it, Backspace
    // takes one back; with Control, Alt or Meta held it is a shortcut and
    // types nothing. True for every key, as none may reach what is below.
    Q_INVOKABLE bool typeKey(int key, int modifiers, const QString& text);
    Q_INVOKABLE void promptBiometrics();
    // After the user agreed to the forgotten-PIN question.
    Q_INVOKABLE void forgetPin();

    QCoro::Task<void> prepareBiometrics();
    QCoro::Task<void> runBiometricPrompt();
    // Signs out locally and clears the data, then switches the lock off; the
    // server hears of the sign-out last, and nobody waits for its answer.
    static QCoro::Task<void> signOutForgottenPin();

  signals:
    void pinChanged();
    void errorChanged();
    void bioChanged();
    void keyLabelsChanged();

  private:
    void submit();
    void setError(bool error);

    QString m_pin;
    bool m_error = false;
    bool m_bioAvailable = false;
    bool m_bioBusy = false;
};
