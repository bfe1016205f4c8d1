#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <optional>

// What a toast of this screen says and how long it stays.
struct SettingsToast {
    QString message;
    QString actionLabel;  // empty: no action
    std::chrono::milliseconds duration{0};
    bool opensSystemSettings = false;
};

// The "more" tab's decisions: what its rows show and what they do. It keeps
// no state of its own; every value is read from the shared holders. One per
// shown screen: a language switch builds a new one.
class SettingsScreenPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY profileChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY profileChanged)
    Q_PROPERTY(QString profileSubtitle READ profileSubtitle NOTIFY profileChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QStringList languageCodes READ languageCodes CONSTANT)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY themeChanged)
    Q_PROPERTY(bool remindersOn READ remindersOn NOTIFY remindersChanged)
    Q_PROPERTY(int reminderHour READ reminderHour NOTIFY reminderTimeChanged)
    Q_PROPERTY(int reminderMinute READ reminderMinute NOTIFY reminderTimeChanged)
    Q_PROPERTY(QString reminderTimeText READ reminderTimeText NOTIFY reminderTimeChanged)
    Q_PROPERTY(QString appLockStatus READ appLockStatus NOTIFY appLockChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY languageChanged)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QString productLetter READ productLetter CONSTANT)
    Q_PROPERTY(QString aboutFooter READ aboutFooter CONSTANT)

  public:
    static constexpr std::chrono::milliseconds kTestSentLifetime{6000};
    static constexpr std::chrono::milliseconds kUnavailableLifetime{10000};
    static constexpr std::chrono::milliseconds kDeniedLifetime{8000};

    explicit SettingsScreenPresenter(QObject *parent = nullptr);

    [[nodiscard]] QString avatarLetter() const;
    [[nodiscard]] QString fullName() const;
    // The job title, else the e-mail address.
    [[nodiscard]] QString profileSubtitle() const;
    [[nodiscard]] QString language() const;
    [[nodiscard]] QString languageName() const;
    [[nodiscard]] QStringList languageCodes() const;
    // The language's own name, or the code in capitals when it is not offered.
    [[nodiscard]] Q_INVOKABLE static QString languageLabel(const QString& code);
    // 0 system, 1 light, 2 dark.
    [[nodiscard]] int themeIndex() const;
    [[nodiscard]] bool remindersOn() const;
    [[nodiscard]] int reminderHour() const;
    [[nodiscard]] int reminderMinute() const;
    [[nodiscard]] QString reminderTimeText() const;
    [[nodiscard]] QString appLockStatus() const;
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] static QString supportEmail();
    [[nodiscard]] static QString productLetter() { return QStringLiteral("K"); }
    // The product name and this year, in Latin digits.
    [[nodiscard]] static QString aboutFooter();

    // The option sheet's answer (undefined when dismissed). True when the
    // language changed.
    Q_INVOKABLE bool chooseLanguage(const QVariant& picked);
    // Switches the interface and tells the server; the server call belongs
    // to the session, so it outlives the page that the switch rebuilds.
    static void switchLanguage(const QString& code);

    Q_INVOKABLE void setTheme(int index);
    // The switch row was clicked wanting `on`.
    Q_INVOKABLE void setReminders(bool on);
    // The time picker's answer ({hour, minute} or undefined).
    Q_INVOKABLE void pickedReminderTime(const QVariant& picked);
    Q_INVOKABLE void sendTestReminder();
    // The sign-out confirmation closed; confirmed signs out, telling the server.
    Q_INVOKABLE void logoutAnswered(bool confirmed);
    Q_INVOKABLE bool openSupportMail();
    // The denied toast's action.
    Q_INVOKABLE static void openSystemSettings();

    // Each gives the toast it reported, if any (none when the page went away).
    QCoro::Task<std::optional<SettingsToast>> switchReminders(bool on);
    QCoro::Task<std::optional<SettingsToast>> sendTest();

    // The toast after a refused or failed notification permission.
    [[nodiscard]] static SettingsToast deniedToast();
    [[nodiscard]] static SettingsToast testSentToast(int count);

  signals:
    // A reminder toast for the page: a plain one, or one whose action opens
    // the system's notification settings.
    void notice(const QString& message, int durationMs);
    void deniedNotice(const QString& message, const QString& actionLabel, int durationMs);
    void profileChanged();
    void languageChanged();
    void themeChanged();
    void remindersChanged();
    void reminderTimeChanged();
    void appLockChanged();

  private:
    void report(const SettingsToast& toast);
};
