#pragma once

#include "core/platform/url_opener.h"

#include <QList>
#include <QUrl>

#include <stdexcept>

// Records the links it is asked to open; installs itself while it lives.
// answer false makes the system "refuse"; throwOnOpen makes the call fail.
class FakeUrlOpener final : public UrlOpener {
  public:
    FakeUrlOpener();
    ~FakeUrlOpener() override;
    FakeUrlOpener(const FakeUrlOpener&) = delete;
    FakeUrlOpener& operator=(const FakeUrlOpener&) = delete;

    bool openUrl(const QUrl& url) override;

    QList<QUrl> opened;
    bool answer = true;
    bool throwOnOpen = false;
};
