#include "core/platform/save_panel.h"

#include "core/platform/file_dialog.h"
#include "core/platform/portal_file_chooser.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>
#include <QVariantMap>

namespace {

std::unique_ptr<SavePanel>& installed() {
    static std::unique_ptr<SavePanel> panel;
    return panel;
}

}  // namespace

SavePanel& savePanelProvider() {
    auto& panel = installed();
    if (!panel) panel = std::make_unique<SystemSavePanel>();
    return *panel;
}

void SavePanel::setInstance(std::unique_ptr<SavePanel> panel) {
    installed() = std::move(panel);
}

QCoro::Task<bool> SavePanel::save(QByteArray bytes, QString suggestedName, QString mimeType) {
    const std::optional<QString> path =
        co_await savePanelProvider().choosePath(suggestedName, mimeType);
    if (!path) co_return false;
    // Written whole or not at all: a failed write leaves any older file as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SavePanelError(
            QStringLiteral("could not write %1: %2").arg(*path, file.errorString()).toStdString());
    co_return true;
}

QCoro::Task<std::optional<QString>> SystemSavePanel::choosePath(QString suggestedName,
                                                                QString mimeType) {
    if (portalFileChooserAvailable()) co_return co_await viaPortal(suggestedName);
    co_return co_await viaDialog(suggestedName, mimeType);
}

QCoro::Task<std::optional<QString>> SystemSavePanel::viaPortal(QString suggestedName) {
    std::optional<QString> path;
    try {
        const QVariantMap options{{QStringLiteral("current_name"), suggestedName}};
        path = co_await portalChooseFile(PortalFileMethod::SaveFile, options);
    } catch (const std::exception& e) {
        throw SavePanelError(std::string("save panel: ") + e.what());
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> SystemSavePanel::viaDialog(QString suggestedName,
                                                               QString mimeType) {
    QVariantMap properties{
        {QStringLiteral("selectedFile"),
         QUrl::fromLocalFile(QDir(dialogStartFolder()).filePath(suggestedName))}};
    if (mimeType == QLatin1String("text/csv"))
        properties.insert(QStringLiteral("nameFilters"),
                          QStringList{QStringLiteral("CSV (*.csv)")});
    else if (mimeType == QLatin1String("application/pdf"))
        properties.insert(QStringLiteral("nameFilters"),
                          QStringList{QStringLiteral("PDF (*.pdf)")});
    std::optional<QString> path;
    try {
        path = co_await runFileDialog(FileDialogMode::Save, properties);
    } catch (const std::exception& e) {
        throw SavePanelError(std::string("save panel: ") + e.what());
    }
    co_return path;
}
