#pragma once

#include "core/attachments/attachment_picker.h"

#include <QString>

#include <optional>

// An open panel that answers with a set path (or a cancel) and counts its calls.
class FakeOpenPanel final : public OpenPanel {
  public:
    // Installs a new fake as the app's panel; the app owns it.
    static FakeOpenPanel *install();

    QCoro::Task<std::optional<QString>> chooseFile(QList<FileKind> kinds) override;

    std::optional<QString> nextPath;  // nullopt: the user cancels
    bool fail = false;                // throws as a panel that cannot be shown
    int calls = 0;
    QList<FileKind> lastKinds;
};
