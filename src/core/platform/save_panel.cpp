#include "core/platform/save_panel.h"

#include "core/platform/file_dialog.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// clang-format off
// Spelled exactly as QtDBus matches slots.
const char *const kResponseSlot = SLOT(onPortalResponse(uint,QVariantMap));
// clang-format on

std::unique_ptr<SavePanel>& installed() {
    static std::unique_ptr<SavePanel> panel;
    return panel;
}

}  // namespace

// Receives the portal's Request.Response signal for one panel. The answer
// may come before anyone awaits it.
class SavePanelAnswer : public QObject {
    Q_OBJECT

  public:
    bool answered = false;
    uint response = 2;
    QVariantMap results;

  public slots:
    void onPortalResponse(uint code, const QVariantMap& values) {
        response = code;
        results = values;
        finish();
    }

  signals:
    void done();

  private:
    void finish() {
        if (answered) return;
        answered = true;
        emit done();
    }
};

SavePanel& SavePanel::instance() {
    auto& panel = installed();
    if (!panel) panel = std::make_unique<SystemSavePanel>();
    return *panel;
}

void SavePanel::setInstance(std::unique_ptr<SavePanel> panel) {
    installed() = std::move(panel);
}

QCoro::Task<bool> SavePanel::save(QByteArray bytes, QString suggestedName, QString mimeType) {
    const std::optional<QString> path = co_await instance().choosePath(suggestedName, mimeType);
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
    if (portalAvailable()) co_return co_await viaPortal(suggestedName);
    co_return co_await viaDialog(suggestedName, mimeType);
}

bool SystemSavePanel::portalAvailable() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kPortalService).value() ||
           bus.interface()->activatableServiceNames().value().contains(kPortalService);
}

QCoro::Task<std::optional<QString>> SystemSavePanel::viaPortal(QString suggestedName) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal answers on a request object whose path follows from our bus
    // name and the token; listen there before asking, so no answer is missed.
    const QString token = QStringLiteral("korvalt%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath =
        kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
    const QString response = QStringLiteral("Response");
    SavePanelAnswer answer;
    bus.connect(kPortalService, requestPath, requestInterface, response, &answer, kResponseSlot);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
        QStringLiteral("SaveFile"));
    call << QString() << QStringLiteral("Korvalt")
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("current_name"), suggestedName}};
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (watcher.isError())
        throw SavePanelError(("save panel: " + watcher.error().message()).toStdString());
    const QDBusMessage reply = watcher.reply();
    const QString handle = reply.arguments().isEmpty()
                               ? requestPath
                               : qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
    // Older portals pick their own request path.
    if (handle != requestPath)
        bus.connect(kPortalService, handle, requestInterface, response, &answer, kResponseSlot);
    if (!answer.answered) co_await qCoro(&answer, &SavePanelAnswer::done);

    if (answer.response == 1) co_return std::nullopt;
    const QStringList uris = answer.results.value(QStringLiteral("uris")).toStringList();
    if (answer.response != 0 || uris.isEmpty())
        throw SavePanelError("save panel: the portal gave no file");
    const QUrl url(uris.first());
    if (!url.isLocalFile()) throw SavePanelError("save panel: not a local file");
    co_return url.toLocalFile();
}

QCoro::Task<std::optional<QString>> SystemSavePanel::viaDialog(QString suggestedName,
                                                               QString mimeType) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVariantMap properties{
        {QStringLiteral("selectedFile"), QUrl::fromLocalFile(QDir(folder).filePath(suggestedName))}};
    if (mimeType == QLatin1String("text/csv"))
        properties.insert(QStringLiteral("nameFilters"), QStringList{QStringLiteral("CSV (*.csv)")});
    else if (mimeType == QLatin1String("application/pdf"))
        properties.insert(QStringLiteral("nameFilters"), QStringList{QStringLiteral("PDF (*.pdf)")});
    std::optional<QString> path;
    try {
        path = co_await runFileDialog(FileDialogMode::Save, properties);
    } catch (const std::exception& e) {
        throw SavePanelError(std::string("save panel: ") + e.what());
    }
    co_return path;
}

#include "save_panel.moc"
