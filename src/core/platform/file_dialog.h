#pragma once

#include "core/platform/file_panel_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The app's own open and save panel (FilePanel.qml), opened over the app's
// window where no desktop portal answers. Gives the chosen local path, or
// nullopt when the user cancels. Throws std::runtime_error when no panel can
// be shown or the answer cannot be used.
enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    // Empty: dialogStartFolder().
    QString folder;
    QString suggestedName;
    // Empty: any file.
    QList<FileKind> kinds;
};

QCoro::Task<std::optional<QString>> runFileDialog(FileDialogRequest request);

// Where the dialog opens: the documents folder, or home when that folder does
// not exist (a fresh account often has none).
[[nodiscard]] QString dialogStartFolder();

// The kinds a save of this media type offers: PDF, CSV, else the endings of
// the proposed name and of the type (a picture saved under a typed name stays
// a picture), else any file.
[[nodiscard]] QList<FileKind> fileKindsFor(const QString& mimeType,
                                           const QString& suggestedName = {});
// Pictures first (the endings a photo or a screenshot has), then any file.
[[nodiscard]] QList<FileKind> imageFileKinds();

// The dialog's answer checked: nullopt for a cancel, the path otherwise.
// Throws when an accepted answer names no file, or a file to save in a
// folder that does not exist or cannot be written to: the write would fail
// with no word to the user.
[[nodiscard]] std::optional<QString> checkedDialogPath(FileDialogMode mode, bool accepted,
                                                       const QString& path);

// Whether files can be made in folder: access(2) by default. Tests that run
// as root, for whom every folder is writable, put a check of their own.
using FolderWritableCheck = std::function<bool(const QString& folder)>;
void setFolderWritableCheck(FolderWritableCheck check);
[[nodiscard]] bool folderWritable(const QString& folder);
