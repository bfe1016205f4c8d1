#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The save panel could not be shown, or the chosen file not written.
class SavePanelError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the user puts a file the app made (exports). On this desktop it is
// also the whole hand-over of a document: there is no share sheet.
class SavePanel {
  public:
    virtual ~SavePanel() = default;

    // Asks where to save a new file; nullopt when the user cancels. Throws
    // SavePanelError when no panel can be shown.
    virtual QCoro::Task<std::optional<QString>> choosePath(QString suggestedName,
                                                           QString mimeType) = 0;

    // Installs the app's panel (tests install a fake); null goes back to the system's.
    static void setInstance(std::unique_ptr<SavePanel> panel);

    // Asks for a place and writes bytes there whole. True when saved, false
    // when cancelled; throws SavePanelError when the panel or the write fails.
    static QCoro::Task<bool> save(QByteArray bytes, QString suggestedName, QString mimeType);

  private:
    friend SavePanel& savePanelProvider();
};

// The app's panel: the system's, unless one was installed.
SavePanel& savePanelProvider();

// The desktop's file chooser through xdg-desktop-portal when the session bus
// offers it, otherwise the app's own panel (FilePanel) over its window.
class SystemSavePanel final : public SavePanel {
  public:
    QCoro::Task<std::optional<QString>> choosePath(QString suggestedName,
                                                   QString mimeType) override;

  private:
    static QCoro::Task<std::optional<QString>> viaPortal(QString suggestedName);
    static QCoro::Task<std::optional<QString>> viaDialog(QString suggestedName, QString mimeType);
};
