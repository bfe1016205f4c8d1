#include "core/attachments/attachment_picker.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

namespace {

std::unique_ptr<OpenPanel>& installed() {
    static std::unique_ptr<OpenPanel> panel;
    return panel;
}

// Turns the dialog's accepted/rejected (or its destruction) into one signal.
class OpenPanelAnswer : public QObject {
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

}  // namespace

QString attachmentSourceText(AttachmentSource source) {
    static const char *const names[] = {"gallery", "camera", "files"};
    return QStringLiteral("AttachmentSource.") + QLatin1String(names[int(source)]);
}

OpenPanel& OpenPanel::instance() {
    auto& panel = installed();
    if (!panel) panel = std::make_unique<SystemOpenPanel>();
    return *panel;
}

void OpenPanel::setInstance(std::unique_ptr<OpenPanel> panel) {
    installed() = std::move(panel);
}

QCoro::Task<std::optional<QString>> SystemOpenPanel::chooseFile() {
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
    if (!engine) throw std::runtime_error("open panel: no app window");

    QQmlComponent component(engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Dialogs\n"
                                        "FileDialog { fileMode: FileDialog.OpenFile }\n"),
                      QUrl());
    QPointer<QObject> dialog = component.create();
    if (!dialog) throw std::runtime_error(("open panel: " + component.errorString()).toStdString());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(window));
    dialog->setProperty("title", QStringLiteral("Korvalt"));
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));

    OpenPanelAnswer answer;
    QObject::connect(dialog, SIGNAL(accepted()), &answer, SLOT(onAccepted()));
    QObject::connect(dialog, SIGNAL(rejected()), &answer, SLOT(onRejected()));
    QObject::connect(dialog, &QObject::destroyed, &answer, &OpenPanelAnswer::onRejected);
    QMetaObject::invokeMethod(dialog, "open");
    if (!answer.answered) co_await qCoro(&answer, &OpenPanelAnswer::done);

    std::optional<QString> path;
    if (dialog && answer.accepted) path = dialog->property("selectedFile").toUrl().toLocalFile();
    if (dialog) dialog->deleteLater();
    if (path && path->isEmpty()) path.reset();
    co_return path;
}

QList<AttachmentSource> attachmentSources() {
    return {AttachmentSource::files};
}

QCoro::Task<std::optional<AttachmentFile>> pickAttachment(QObject *, bool) {
    // One source only, so no choice is offered.
    const std::optional<QString> path = co_await OpenPanel::instance().chooseFile();
    if (!path) co_return std::nullopt;
    co_return AttachmentFile::fromPath(*path);
}

#include "attachment_picker.moc"
