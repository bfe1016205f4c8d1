/*
 * Links are recorded before the throw or the answer, so refused and failed opens also appear in
 * opened.
 */
#include "support/fake_url_opener.h"

FakeUrlOpener::FakeUrlOpener() {
    UrlOpener::setCurrent(this);
}

FakeUrlOpener::~FakeUrlOpener() {
    UrlOpener::setCurrent(nullptr);
}

bool FakeUrlOpener::openUrl(const QUrl& url) {
    opened.append(url);
    if (throwOnOpen) throw std::runtime_error("no handler for the link");
    return answer;
}
