#include "core/platform/file_dialog.h"

#include "core/l10n/localization.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <stdexcept>

// Turns the dialog's accepted/rejected (or its destruction) into one signal;
// the answer may come before anyone awaits it.
class FileDialogAnswer : public QObject {
    Q_OBJECT

  public:
    bool answered = false;
    bool accepted = false;

  public slots:
    void onAccepted() { finish(true); }
    void onRejected() { finish(false); }

  signals:
    void done();

  private:
    void finish(bool ok) {
        if (answered) return;
        answered = true;
        accepted = ok;
        emit done();
    }
};

namespace {

// Qt's own dialog opens small over the sheet that asked for it, as if it
// were part of it. Give it most of the window, above every sheet and below
// the toasts, with a scrim of its own.
const QByteArray kFitting = QByteArrayLiteral(
    "import QtQuick\n"
    "QtObject {\n"
    "  function fit(popup, window) {\n"
    "    popup.z = 900\n"
    "    popup.modal = true\n"
    "    popup.width = Math.min(900, window.width - 48)\n"
    "    popup.height = Math.min(700, window.height - 48)\n"
    "    popup.x = (popup.parent.width - popup.width) / 2\n"
    "    popup.y = (popup.parent.height - popup.height) / 2\n"
    "  }\n"
    "}\n");

// The popup Qt made for the dialog: a child of the window's overlay.
QObject *implementationIn(QQuickWindow *window) {
    QQuickItem *root = window->contentItem();
    if (!root) return nullptr;
    for (QQuickItem *layer : root->childItems()) {
        if (!layer->inherits("QQuickOverlay")) continue;
        for (QQuickItem *item : layer->childItems()) {
            if (item->parent() && item->parent()->inherits("QQuickFileDialogImpl"))
                return item->parent();
        }
    }
    return nullptr;
}

void fitImplementation(QQmlEngine *engine, QQuickWindow *window) {
    QObject *popup = implementationIn(window);
    if (!popup) return;
    QQmlComponent component(engine);
    component.setData(kFitting, QUrl());
    std::unique_ptr<QObject> fitter(component.create());
    if (!fitter) return;
    QMetaObject::invokeMethod(fitter.get(), "fit", Q_ARG(QVariant, QVariant::fromValue(popup)),
                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(window)));
}

}  // namespace

QCoro::Task<std::optional<QString>> runFileDialog(FileDialogMode mode, QVariantMap properties) {
    QQuickWindow *window = nullptr;
    QQmlEngine *engine = nullptr;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(w);
        if (quick && qmlEngine(quick)) {
            window = quick;
            engine = qmlEngine(quick);
            break;
        }
    }
    if (!engine) throw std::runtime_error("no app window");

    QQmlComponent component(engine);
    component.setData(mode == FileDialogMode::Open
                          ? QByteArrayLiteral("import QtQuick\nimport QtQuick.Dialogs\n"
                                              "FileDialog { fileMode: FileDialog.OpenFile }\n")
                          : QByteArrayLiteral("import QtQuick\nimport QtQuick.Dialogs\n"
                                              "FileDialog { fileMode: FileDialog.SaveFile }\n"),
                      QUrl());
    QPointer<QObject> dialog = component.create();
    if (!dialog) throw std::runtime_error(component.errorString().toStdString());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(window));
    dialog->setProperty("title", QStringLiteral("Korvalt"));
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    // Qt's own "All Files (*)" has no Persian translation.
    dialog->setProperty("nameFilters", QStringList{Localization::text("common.all_files") +
                                                   QStringLiteral(" (*)")});
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());

    FileDialogAnswer answer;
    QObject::connect(dialog, SIGNAL(accepted()), &answer, SLOT(onAccepted()));
    QObject::connect(dialog, SIGNAL(rejected()), &answer, SLOT(onRejected()));
    QObject::connect(dialog, &QObject::destroyed, &answer, &FileDialogAnswer::onRejected);
    QMetaObject::invokeMethod(dialog, "open");
    fitImplementation(engine, window);
    // Qt's own dialog is built from QML modules of its own; when one is missing
    // it stays hidden and must not be asked for its file.
    if (!answer.answered && dialog && !dialog->property("visible").toBool()) {
        dialog->deleteLater();
        throw std::runtime_error("the file dialog did not load");
    }
    if (!answer.answered) co_await qCoro(&answer, &FileDialogAnswer::done);

    std::optional<QString> path;
    if (dialog && answer.accepted) path = dialog->property("selectedFile").toUrl().toLocalFile();
    if (dialog) dialog->deleteLater();
    if (path && path->isEmpty()) path.reset();
    co_return path;
}

#include "file_dialog.moc"
