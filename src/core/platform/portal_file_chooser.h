#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

// The desktop's own file chooser through xdg-desktop-portal.
enum class PortalFileMethod { OpenFile, SaveFile };

// Whether the session bus offers the portal (running or activatable).
[[nodiscard]] bool portalFileChooserAvailable();

// Asks the portal for one local file. options are the method's own (for
// instance "current_name"); the handle token is added here. nullopt when the
// user cancels; throws std::runtime_error when the portal fails or gives no
// local file.
QCoro::Task<std::optional<QString>> portalChooseFile(PortalFileMethod method, QVariantMap options);
