#pragma once

#include "core/attachments/attachment_service.h"
#include "core/platform/file_panel_state.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Where a picked file can come from. This desktop offers files alone.
enum class AttachmentSource { gallery, camera, files };

// "AttachmentSource.files"
[[nodiscard]] QString attachmentSourceText(AttachmentSource source);

// The system's panel for opening one file (of any type).
class OpenPanel {
  public:
    virtual ~OpenPanel() = default;

    // The chosen file's path; nullopt when the user cancels. Throws when no
    // panel can be shown. kinds: what the app's own panel offers to show
    // (empty: any file); the desktop's panel shows every file.
    virtual QCoro::Task<std::optional<QString>> chooseFile(QList<FileKind> kinds) = 0;

    // Tests install their own; null goes back to the system's.
    static void setInstance(std::unique_ptr<OpenPanel> panel);

  private:
    friend OpenPanel& openPanelProvider();
};

// The app's panel: the system's, unless one was installed.
OpenPanel& openPanelProvider();

// The desktop's file chooser through xdg-desktop-portal when the session bus
// offers it, otherwise the app's own panel (FilePanel) over its window.
class SystemOpenPanel final : public OpenPanel {
  public:
    QCoro::Task<std::optional<QString>> chooseFile(QList<FileKind> kinds) override;
};

// The sources this platform offers, in order.
[[nodiscard]] QList<AttachmentSource> attachmentSources();

// Lets the user pick one file; none when cancelled. imagesOnly has the app's
// own panel show pictures first; it does not filter the desktop's file panel.
// A panel failure throws.
QCoro::Task<std::optional<AttachmentFile>> pickAttachment(QObject *context,
                                                          bool imagesOnly = false);
