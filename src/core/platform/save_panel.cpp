/*
 * Saves bytes to a file the user picks. save() asks the installed panel for a path and does the
 * writing itself, so a replacement panel only has to choose paths. The system panel prefers the
 * desktop portal and falls back to the app's file dialog; both routes turn their exceptions into
 * SavePanelError.
 */
#include "core/platform/save_panel.h"

#include "core/platform/file_dialog.h"
#include "core/platform/portal_file_chooser.h"

#include <QSaveFile>

namespace {

std::unique_ptr<SavePanel>& installedPanel() {
    static std::unique_ptr<SavePanel> panel;
    return panel;
}

}  // namespace

// Created on first use, and again after setInstance() was given null.
SavePanel& savePanelProvider() {
    auto& panel = installedPanel();
    if (!panel) panel = std::make_unique<SystemSavePanel>();
    return *panel;
}

void SavePanel::setInstance(std::unique_ptr<SavePanel> panel) {
    installedPanel() = std::move(panel);
}

// False means only that the user cancelled; a failed write throws. The arguments are taken by
// value because they must survive the wait for the user.
QCoro::Task<bool> SavePanel::save(QByteArray bytes, QString suggestedName, QString mimeType) {
    const std::optional<QString> path =
        co_await savePanelProvider().choosePath(suggestedName, mimeType);
    if (!path) co_return false;
    // Written whole or not at all: a failed write leaves any older file as it was.
    QSaveFile file(*path);
    // The order counts: a short write stops before commit(), and without a commit the temporary
    // file is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SavePanelError(
            QStringLiteral("could not write %1: %2").arg(*path, file.errorString()).toStdString());
    co_return true;
}

QCoro::Task<std::optional<QString>> SystemSavePanel::choosePath(QString suggestedName,
                                                                QString mimeType) {
    // The portal gets only the suggested name; the MIME type matters just for the dialog's file
    // kinds.
    if (portalFileChooserAvailable()) co_return co_await viaPortal(suggestedName);
    co_return co_await viaDialog(suggestedName, mimeType);
}

QCoro::Task<std::optional<QString>> SystemSavePanel::viaPortal(QString suggestedName) {
    std::optional<QString> path;
    try {
        const QVariantMap options{{QStringLiteral("current_name"), suggestedName}};
        path = co_await portalChooseFile(PortalFileMethod::SaveFile, options);
    } catch (const std::exception& e) {
        // Callers of the panel need to catch one type, and the prefix tells where the message came
        // from.
        throw SavePanelError(std::string("save panel: ") + e.what());
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> SystemSavePanel::viaDialog(QString suggestedName,
                                                               QString mimeType) {
    // A named request: GCC 12 mishandles a braced temporary as a coroutine's argument.
    const FileDialogRequest request{.mode = FileDialogMode::Save,
                                    .suggestedName = suggestedName,
                                    .kinds = fileKindsFor(mimeType, suggestedName)};
    std::optional<QString> path;
    try {
        // As with the portal, an empty path is a cancelled dialog and passes through unchanged.
        path = co_await runFileDialog(request);
    } catch (const std::exception& e) {
        throw SavePanelError(std::string("save panel: ") + e.what());
    }
    co_return path;
}
