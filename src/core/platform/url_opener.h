#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Hands a link to the system (browser, mail or chat app).
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;

    // False when the system could not open it; may also throw.
    virtual bool openUrl(const QUrl& url) = 0;

    // nullptr restores the desktop opener. The caller keeps ownership.
    static void setCurrent(UrlOpener *opener);

  private:
    friend UrlOpener& urlOpenerProvider();
    static inline UrlOpener *s_current = nullptr;
};

// The opener in use: the desktop one unless a test set another.
UrlOpener& urlOpenerProvider();

// QDesktopServices: the app registered for the scheme, in its own window.
// On Linux xdg-open reports success as soon as it starts, even when nothing
// handles tel: or mailto:, so for schemes other than http(s) the desktop is
// asked first whether any app is registered; none means false.
class DesktopUrlOpener final : public UrlOpener {
  public:
    bool openUrl(const QUrl& url) override;

    // Runs `<program> query default x-scheme-handler/<scheme>` (argument
    // list, at most 2 s): whether it named an app, or none when it could not
    // be run or did not finish in time.
    [[nodiscard]] static std::optional<bool> hasSchemeHandler(
        const QString& scheme, const QString& program = QStringLiteral("xdg-mime"));
};
