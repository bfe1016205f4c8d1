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
