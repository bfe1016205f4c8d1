#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

// The toolkit's own file dialog (QtQuick.Dialogs), opened over the app's
// window: where no desktop portal answers. Gives the chosen local path, or
// nullopt when the user cancels. Throws std::runtime_error when no dialog
// can be shown.
enum class FileDialogMode { Open, Save };

QCoro::Task<std::optional<QString>> runFileDialog(FileDialogMode mode, QVariantMap properties);

// Where the dialog opens: the documents folder, or home when that folder does
// not exist (a fresh account often has none).
[[nodiscard]] QString dialogStartFolder();

// The dialog's answer checked: nullopt for a cancel, the path otherwise.
// Throws when an accepted answer names no file, or a file to save in a
// folder that does not exist: the write would fail with no word to the user.
[[nodiscard]] std::optional<QString> checkedDialogPath(FileDialogMode mode, bool accepted,
                                                       const QString& path);
