#include "core/platform/file_dialog.h"

#include "core/l10n/localization.h"
#include "core/utils/logging.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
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
// the toasts, with a scrim of its own. Its rows and labels are ours: its own
// selected row is white on pale blue whatever the theme, and two of its
// labels have no Persian translation.
const QByteArray kFitting = QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs.quickimpl as DialogsImpl
import Korvalt.Core
import Korvalt
QtObject {
  id: fitter
  property var popup: null
  function fit(popup, window) {
    fitter.popup = popup
    popup.z = 900
    popup.modal = true
    popup.width = Math.min(900, window.width - 48)
    popup.height = Math.min(700, window.height - 48)
    popup.x = (popup.parent.width - popup.width) / 2
    popup.y = (popup.parent.height - popup.height) / 2
    if (popup.background) popup.background.color = Qt.binding(() => AppTheme.card)
    const list = find(popup.contentItem, "fileDialogListView")
    if (list) list.delegate = row
    relabel(popup.footer)
  }
  function find(item, name) {
    if (!item) return null
    if (item.objectName === name) return item
    for (let i = 0; i < item.children.length; ++i) {
      const hit = find(item.children[i], name)
      if (hit) return hit
    }
    return null
  }
  function relabel(item) {
    if (!item) return
    if (item instanceof Label) {
      if (item.text === "Filter") item.text = Qt.binding(() => Localization.t("common.file_type"))
      else if (item.text === "File name") item.text = Qt.binding(() => Localization.t("common.file_name"))
    }
    for (let i = 0; i < item.children.length; ++i) relabel(item.children[i])
  }
  property Component row: Component {
    DialogsImpl.FileDialogDelegate {
      id: control
      required property int index
      required property string fileName
      required property url fileUrl
      required property int fileSize
      required property date fileModified
      required property bool fileIsDir
      objectName: "fileDialogDelegate" + index
      width: ListView.view ? ListView.view.width : 0
      implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
      highlighted: ListView.isCurrentItem
      dialog: fitter.popup
      file: fileUrl
      leftPadding: 16
      rightPadding: 16
      topPadding: 8
      bottomPadding: 8
      contentItem: Row {
        spacing: 16
        AppIcon {
          anchors.verticalCenter: parent.verticalCenter
          name: control.fileIsDir ? "folder" : "description"
          color: control.highlighted ? AppTheme.primary : AppTheme.onSurfaceVariant
        }
        Column {
          anchors.verticalCenter: parent.verticalCenter
          Text {
            objectName: "fileDialogRowName"
            text: control.fileName
            textFormat: Text.PlainText
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
          }
          Text {
            visible: !control.fileIsDir
            text: Qt.locale().formattedDataSize(control.fileSize) + " · " +
                  Qt.formatDateTime(control.fileModified, Qt.locale().dateFormat(Locale.ShortFormat))
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
          }
        }
      }
      background: Rectangle {
        objectName: "fileDialogRowBackground"
        implicitHeight: 52
        color: control.highlighted ? AppTheme.alpha(AppTheme.primary, 16)
             : control.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
        FocusRing { anchors.margins: 1; radius: 4; shown: control.visualFocus }
      }
    }
  }
}
)");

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
    // Lives with the popup: the rows it makes refer to it.
    QObject *fitter = component.create();
    if (!fitter) {
        qCWarning(lcUi).noquote() << "file dialog styling failed:" << component.errorString();
        return;
    }
    fitter->setParent(popup);
    QMetaObject::invokeMethod(fitter, "fit", Q_ARG(QVariant, QVariant::fromValue(popup)),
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
    const QString folder = dialogStartFolder();
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(window));
    dialog->setProperty("title", QStringLiteral("Korvalt"));
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    // Qt's own "All Files (*)" has no Persian translation.
    dialog->setProperty("nameFilters", QStringList{Localization::text("common.all_files") +
                                                   QStringLiteral(" (*)")});
    // Qt's own dialog offers "Open" for saving too.
    if (mode == FileDialogMode::Save)
        dialog->setProperty("acceptLabel", Localization::text("common.save"));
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

    const bool accepted = dialog && answer.accepted;
    const QString chosen =
        accepted ? dialog->property("selectedFile").toUrl().toLocalFile() : QString();
    if (dialog) dialog->deleteLater();
    co_return checkedDialogPath(mode, accepted, chosen);
}

QString dialogStartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

std::optional<QString> checkedDialogPath(FileDialogMode mode, bool accepted, const QString& path) {
    if (!accepted) return std::nullopt;
    if (path.isEmpty()) throw std::runtime_error("the file dialog named no file");
    if (mode == FileDialogMode::Save && !QFileInfo(path).absoluteDir().exists())
        throw std::runtime_error("the folder to save in does not exist");
    return path;
}

#include "file_dialog.moc"
