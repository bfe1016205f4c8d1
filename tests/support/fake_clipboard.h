/*
 * Keeps each text set in a list, and reads back the latest one.
 */
#pragma once

#include "core/platform/clipboard.h"

#include <QStringList>

// An in-memory clipboard; installs itself while it lives.
class FakeClipboard final : public Clipboard {
  public:
    FakeClipboard();
    ~FakeClipboard() override;
    // A copy's destructor would unregister the clipboard while the original still lives.
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    void setText(const QString& text) override { writes.append(text); }
    [[nodiscard]] QString text() const override {
        return writes.isEmpty() ? QString() : writes.last();
    }

    QStringList writes;
};
