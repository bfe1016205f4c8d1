#pragma once

#include "core/models/stored_record.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QQmlEngine;
class QJSEngine;

// What GET "app/meta" says about the newest published version.
struct UpdateInfo {
    QString latestVersion = QStringLiteral("0.0.0");
    bool forceUpdate = false;
    QString updateMessage;
    // Platform name -> download address, in the reply's order.
    QList<std::pair<QString, QString>> links;

    // Members absent take their defaults; a member of the wrong type throws.
    static UpdateInfo fromMap(const Json& map);
    // The first non-empty link of this platform, then of "web".
    [[nodiscard]] std::optional<QString> linkForThisPlatform() const;
    // "linux" here, "macos" on macOS.
    [[nodiscard]] static QString platformKey();

    bool operator==(const UpdateInfo&) const = default;
};

// Once per run asks the server for the latest version and, when it is newer
// than this build, shows the update dialog (UpdateDialog.qml binds to this).
// A forced update leaves only updating or quitting.
class UpdateChecker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dialogVisible READ dialogVisible NOTIFY dialogChanged)
    Q_PROPERTY(bool forceUpdate READ forceUpdate NOTIFY dialogChanged)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY dialogChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY dialogChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY dialogChanged)

  public:
    static UpdateChecker *create(QQmlEngine *, QJSEngine *);

    // The version built into the app.
    [[nodiscard]] static QString builtInVersion();
    // Positive when version is newer than the built-in one, 0 when equal
    // (by the first three parts), negative when older.
    [[nodiscard]] static int compareVersions(const QString& version);
    [[nodiscard]] static int compareVersions(const QString& version, const QString& builtIn);

    // Asks once per run; never fails and logs nothing. The dialog shows only
    // while context (the window asking) still exists.
    QCoro::Task<void> check(QPointer<QObject> context);
    // For the root view: check() without waiting.
    Q_INVOKABLE void start(QObject *context);

    [[nodiscard]] bool dialogVisible() const { return m_info.has_value(); }
    [[nodiscard]] bool forceUpdate() const { return m_info && m_info->forceUpdate; }
    [[nodiscard]] bool hasLink() const { return m_info && m_info->linkForThisPlatform(); }
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] const std::optional<UpdateInfo>& shown() const { return m_info; }

    // The dialog's actions. Later and a dismissal close it unless the update
    // is forced; opening the link leaves it open.
    Q_INVOKABLE void later();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE bool openDownload();
    Q_INVOKABLE void exitApp();

    // Tests: forget the run's attempt and replace the exit.
    void resetForTesting();
    void setExitForTesting(std::function<void()> exit) { m_exit = std::move(exit); }

  signals:
    void dialogChanged();

  private:
    friend UpdateChecker& updateCheckerProvider();
    explicit UpdateChecker(QObject *parent = nullptr);
    void close();

    bool m_attempted = false;
    std::optional<UpdateInfo> m_info;
    std::function<void()> m_exit;
};

UpdateChecker& updateCheckerProvider();
