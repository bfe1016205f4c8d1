/*
 * Asks the desktop portal for a file over D-Bus and waits for the user without blocking the event
 * loop. The exchange has two stages: the method call returns a request path, and the choice
 * arrives later as a Response signal on that path. A PortalAnswer in the coroutine's frame stores
 * that signal, whichever stage it arrives in.
 */
#include "core/platform/portal_file_chooser.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QRandomGenerator>
#include <QUrl>

#include <stdexcept>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// clang-format off
// Spelled exactly as QtDBus matches slots.
const char *const kResponseSlot = SLOT(onPortalResponse(uint,QVariantMap));
// clang-format on

}  // namespace

// Receives the portal's Request.Response signal for one request. The answer
// may come before anyone awaits it.
class PortalAnswer : public QObject {
    Q_OBJECT

  public:
    bool answered = false;
    // Neither 0 (chosen) nor 1 (cancelled), so an unset answer would count as a failure.
    uint response = 2;
    QVariantMap results;

  public slots:
    void onPortalResponse(uint code, const QVariantMap& values) {
        // Only the first answer counts; a later one must not change results already being read.
        if (answered) return;
        response = code;
        results = values;
        answered = true;
        // Emitted last, because the waiting coroutine may resume inside this call and read the
        // fields.
        emit done();
    }

  signals:
    void done();
};

// Blocks on the bus queries; a failed query counts as not available.
bool portalFileChooserAvailable() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kPortalService).value() ||
           bus.interface()->activatableServiceNames().value().contains(kPortalService);
}

QCoro::Task<std::optional<QString>> portalChooseFile(PortalFileMethod method, QVariantMap options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal answers on a request object whose path follows from our bus
    // name and the token; listen there before asking, so no answer is missed.
    const QString token = QStringLiteral("korvalt%1").arg(QRandomGenerator::global()->generate());
    // With the bus name ":1.42" the sender part becomes "1_42", and the path ends in
    // "/request/1_42/" plus the token. The random token keeps simultaneous requests apart.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath =
        kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
    const QString response = QStringLiteral("Response");
    PortalAnswer answer;
    bus.connect(kPortalService, requestPath, requestInterface, response, &answer, kResponseSlot);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
        method == PortalFileMethod::OpenFile ? QStringLiteral("OpenFile")
                                             : QStringLiteral("SaveFile"));
    // Replaces any token the caller put in; another value would not match the path listened to
    // above.
    options.insert(QStringLiteral("handle_token"), token);
    call << QString() << QStringLiteral("Korvalt") << options;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (watcher.isError()) throw std::runtime_error(watcher.error().message().toStdString());
    const QDBusMessage reply = watcher.reply();
    // A reply without arguments leaves the predicted path in use.
    const QString handle = reply.arguments().isEmpty()
                               ? requestPath
                               : qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
    // Older portals pick their own request path.
    if (handle != requestPath)
        bus.connect(kPortalService, handle, requestInterface, response, &answer, kResponseSlot);
    // The signal may have come while the call was still awaited. Waiting for done() then would
    // never end, hence the flag.
    if (!answer.answered) co_await qCoro(&answer, &PortalAnswer::done);

    // Tested before the failure check below, since cancelling is a normal outcome and brings no
    // file.
    if (answer.response == 1) co_return std::nullopt;
    const QStringList uris = answer.results.value(QStringLiteral("uris")).toStringList();
    if (answer.response != 0 || uris.isEmpty()) throw std::runtime_error("the portal gave no file");
    // Only the first file is used, even if the options allowed several.
    const QUrl url(uris.first());
    if (!url.isLocalFile()) throw std::runtime_error("not a local file");
    co_return url.toLocalFile();
}

#include "portal_file_chooser.moc"
