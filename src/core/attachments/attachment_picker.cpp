/*
 * Lets the user pick one file and wraps its path as an AttachmentFile. pickAttachment asks the
 * installed panel, or a SystemOpenPanel created on demand, which uses the desktop portal if
 * available and the app's own dialog otherwise. Cancelling travels up as an empty optional,
 * failure as an exception.
 */
#include "core/attachments/attachment_picker.h"

#include "core/platform/file_dialog.h"
#include "core/platform/portal_file_chooser.h"

namespace {

std::unique_ptr<OpenPanel>& installed() {
    static std::unique_ptr<OpenPanel> panel;
    return panel;
}

}  // namespace

QString attachmentSourceText(AttachmentSource source) {
    static const char *const names[] = {"gallery", "camera", "files"};
    // Indexed by the enum's value, so the names must stay in the order of AttachmentSource.
    return QStringLiteral("AttachmentSource.") + QLatin1String(names[int(source)]);
}

OpenPanel& openPanelProvider() {
    auto& panel = installed();
    // Also runs after setInstance(nullptr), which is how the system panel comes back.
    if (!panel) panel = std::make_unique<SystemOpenPanel>();
    return *panel;
}

void OpenPanel::setInstance(std::unique_ptr<OpenPanel> panel) {
    installed() = std::move(panel);
}

QCoro::Task<std::optional<QString>> SystemOpenPanel::chooseFile(QList<FileKind> kinds) {
    // A named request: GCC 12 mishandles a braced temporary as a coroutine's argument.
    const FileDialogRequest request{.mode = FileDialogMode::Open, .kinds = kinds};
    std::optional<QString> path;
    try {
        if (portalFileChooserAvailable())
            path = co_await portalChooseFile(PortalFileMethod::OpenFile, {});
        else
            path = co_await runFileDialog(request);
    } catch (const std::exception& e) {
        // Prefixes the cause, so "no bus" arrives as "open panel: no bus". The original exception
        // type is lost.
        throw std::runtime_error(std::string("open panel: ") + e.what());
    }
    co_return path;
}

QList<AttachmentSource> attachmentSources() {
    return {AttachmentSource::files};
}

QCoro::Task<std::optional<AttachmentFile>> pickAttachment(QObject *, bool imagesOnly) {
    // One source only, so no choice is offered. The kinds are named for the
    // same reason as the request above.
    const QList<FileKind> kinds = imagesOnly ? imageFileKinds() : QList<FileKind>();
    const std::optional<QString> path = co_await openPanelProvider().chooseFile(kinds);
    if (!path) co_return std::nullopt;
    co_return AttachmentFile::fromPath(*path);
}
