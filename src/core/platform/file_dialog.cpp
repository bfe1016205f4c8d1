/*
 * Runs the file panel as a coroutine: it finds a window with a QML engine, builds the view around
 * a fresh FilePanelState, suspends until that state is finished, then takes both down and passes
 * the answer through checkedDialogPath. The helpers below supply the starting folder and the kinds
 * a request can carry. Whether a folder can be written to is decided by one replaceable,
 * process-wide check, which checkedDialogPath consults for saves.
 */
#include "core/platform/file_dialog.h"

#include "core/l10n/localization.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

#include <unistd.h>

namespace {

const QUrl kPanelUrl(QStringLiteral("qrc:/Korvalt/Kit/FilePanel.qml"));

FolderWritableCheck& writableCheck() {
    static FolderWritableCheck check;
    return check;
}

}  // namespace

QCoro::Task<std::optional<QString>> runFileDialog(FileDialogRequest request) {
    QQuickWindow *window = nullptr;
    QQmlEngine *engine = nullptr;
    // The first top-level Quick window that has a QML engine wins; the panel is created in that
    // engine and shown over that window.
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(w);
        if (quick && qmlEngine(quick)) {
            window = quick;
            engine = qmlEngine(quick);
            break;
        }
    }
    if (!engine) throw std::runtime_error("no app window");

    const QString folder = request.folder.isEmpty() ? dialogStartFolder() : request.folder;
    const auto mode = request.mode == FileDialogMode::Save ? FilePanelState::Mode::Save
                                                           : FilePanelState::Mode::Open;
    // Goes after the view, which binds to it until it is gone.
    auto *state = new FilePanelState(mode, folder, request.suggestedName, request.kinds);

    QQmlComponent component(engine, kPanelUrl);
    // beginCreate holds back the bindings until completeCreate, so the parent and the "panel"
    // property set in between are there when the bindings first run. The QPointer turns null if
    // the view is destroyed during the wait below.
    QPointer<QObject> panel =
        component.isReady() ? component.beginCreate(engine->rootContext()) : nullptr;
    if (!panel) {
        delete state;
        throw std::runtime_error(component.errorString().toStdString());
    }
    // Popups hang from the window's content item; the view places itself in the overlay.
    panel->setParent(window->contentItem());
    panel->setProperty("panel", QVariant::fromValue(state));
    component.completeCreate();
    // A view destroyed before any answer, for example along with its window, counts as a cancel;
    // otherwise the coroutine would wait for ever.
    QObject::connect(panel, &QObject::destroyed, state, &FilePanelState::cancel);
    QMetaObject::invokeMethod(panel, "open");

    // Opening the view may already have finished the state, and a signal emitted before the await
    // would not resume it.
    if (!state->isFinished()) co_await qCoro(state, &FilePanelState::finished);
    const bool accepted = state->accepted();
    const QString chosen = state->chosenPath();
    if (panel) QObject::disconnect(panel, &QObject::destroyed, state, nullptr);
    if (panel && panel->property("visible").toBool()) {
        // Chosen: the panel closes, gives the focus back to its opener and
        // then goes, with the state it binds to. Deleted at once, it would
        // leave the keyboard on the page under a sheet that asked for a file.
        state->setParent(panel);
        // Connected before close is invoked, so that a panel closing at once is still deleted. The
        // string form is needed because closed() belongs to the QML type and is unknown to
        // QObject.
        QObject::connect(panel, SIGNAL(closed()), panel, SLOT(deleteLater()));
        QMetaObject::invokeMethod(panel, "close");
    } else {
        if (panel) panel->deleteLater();
        state->deleteLater();
    }
    co_return checkedDialogPath(request.mode, accepted, chosen);
}

QString dialogStartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QList<FileKind> fileKindsFor(const QString& mimeType, const QString& suggestedName) {
    if (mimeType == QLatin1String("text/csv"))
        return {FileKind{QStringLiteral("CSV"), {QStringLiteral("csv")}}};
    if (mimeType == QLatin1String("application/pdf"))
        return {FileKind{QStringLiteral("PDF"), {QStringLiteral("pdf")}}};
    // The proposed name's own ending first, so that it is saved as proposed.
    QStringList suffixes;
    // Example: image/jpeg with "Scan.PNG" gives "png" first, then the endings of the JPEG type,
    // under the label "PNG".
    const QString proposed = QFileInfo(suggestedName).suffix().toLower();
    if (!proposed.isEmpty()) suffixes << proposed;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    // The default type is the catch-all for unknown content, so its endings would say nothing
    // about this file.
    if (type.isValid() && !type.isDefault()) {
        for (const QString& suffix : type.suffixes()) {
            if (!suffixes.contains(suffix, Qt::CaseInsensitive)) suffixes << suffix;
        }
    }
    if (suffixes.isEmpty()) return {};
    return {FileKind{suffixes.first().toUpper(), suffixes}};
}

QList<FileKind> imageFileKinds() {
    return {FileKind{Localization::text("file_panel.images"),
                     {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                      QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("heic"),
                      QStringLiteral("heif")}},
            FileKind{Localization::text("common.all_files"), {}}};
}

std::optional<QString> checkedDialogPath(FileDialogMode mode, bool accepted, const QString& path) {
    if (!accepted) return std::nullopt;
    if (path.isEmpty()) throw std::runtime_error("the file dialog named no file");
    // A save looks at the containing folder, since the file itself may not exist yet.
    if (mode == FileDialogMode::Save) {
        const QDir folder = QFileInfo(path).absoluteDir();
        if (!folder.exists()) throw std::runtime_error("the folder to save in does not exist");
        if (!folderWritable(folder.path()))
            throw std::runtime_error("the folder to save in cannot be written to");
    }
    return path;
}

// An empty function brings back access(2), because folderWritable tests the stored check before
// calling it.
void setFolderWritableCheck(FolderWritableCheck check) {
    writableCheck() = std::move(check);
}

bool folderWritable(const QString& folder) {
    if (const FolderWritableCheck& check = writableCheck()) return check(folder);
    // Making a file in a directory takes both write and search permission. A folder that does not
    // exist also gives false.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
