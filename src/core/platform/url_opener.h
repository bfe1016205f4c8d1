#pragma once

#include <QUrl>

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
class DesktopUrlOpener final : public UrlOpener {
  public:
    bool openUrl(const QUrl& url) override;
};
