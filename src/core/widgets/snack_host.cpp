/*
 * Runs the toasts of the whole app from one shared host used by both C++ and QML. A request first
 * goes through capture(), which picks a window's layer and settles whether the toast is lifted;
 * the resulting handle then passes the message to showOn(), which replaces the current toast and
 * restarts the single timer. Each toast has its own id, and dismiss() and activateAction() act
 * only on the id now showing. Layers must be attached before anything can appear.
 */
#include "core/widgets/snack_host.h"

#include "core/utils/logging.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <exception>

namespace {

// A popup's visual item: sheets and dialogs are not the shell's own page.
bool isPopupItem(const QQuickItem *item) {
    return item->inherits("QQuickPopupItem");
}

// True when context lies on the first page of its StackView (or on no
// StackView at all) and not inside a sheet or dialog.
bool onFirstPage(const QQuickItem *context) {
    // Climbs to the root, so with nested stacks the context must lie on the first page of each
    // one.
    for (const QQuickItem *item = context; item; item = item->parentItem()) {
        if (isPopupItem(item)) return false;
        QQuickItem *parent = item->parentItem();
        if (parent && parent->inherits("QQuickStackView")) {
            QQuickItem *first = nullptr;
            // The stack is known here only by its class name, so its get(0) is called through the
            // meta-object. If the call gives no item, this stack does not rule the context out.
            QMetaObject::invokeMethod(parent, "get", Qt::DirectConnection,
                                      Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
            if (first && first != item) return false;
        }
    }
    return true;
}

void runAction(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        qCDebug(lcUi) << "toast action failed:" << e.what();
    } catch (...) {
        qCDebug(lcUi) << "toast action failed: unknown error";
    }
}

SnackOptions optionsFromJs(const QJSValue& options) {
    SnackOptions result;
    if (!options.isObject()) return result;
    const QJSValue label = options.property(QStringLiteral("actionLabel"));
    if (!label.isUndefined() && !label.isNull()) result.actionLabel = label.toString();
    const QJSValue action = options.property(QStringLiteral("onAction"));
    if (action.isCallable()) {
        // The lambda holds its own copy of the function, since it runs long after options has
        // gone. A JS error comes back as a value rather than a C++ exception, hence the check here
        // besides the catch in runAction().
        result.onAction = [action]() mutable {
            const QJSValue r = action.call();
            if (r.isError()) qCDebug(lcUi) << "toast action failed:" << r.toString();
        };
    }
    const QJSValue duration = options.property(QStringLiteral("duration"));
    // Negative numbers and NaN fail this test and leave the duration unset, so lifetimeFor()
    // chooses; 0 is kept as given.
    if (duration.isNumber() && duration.toNumber() >= 0)
        result.duration = std::chrono::milliseconds(static_cast<qint64>(duration.toNumber()));
    return result;
}

// Just a real JS boolean counts; undefined or a number such as 1 leaves the choice to capture().
std::optional<bool> optionalBool(const QJSValue& value) {
    if (value.isBool()) return value.toBool();
    return std::nullopt;
}

}  // namespace

SnackHandle::SnackHandle(QQuickItem *layer, bool aboveChrome)
    : m_layer(layer), m_aboveChrome(aboveChrome) {}

void SnackHandle::show(const QString& message, const SnackOptions& options) const {
    // The layer may have been destroyed since the capture, for instance while the caller awaited a
    // reply.
    if (m_layer.isNull()) return;
    snackHostProvider().showOn(m_layer, m_aboveChrome, message, options);
}

SnackHost::SnackHost(QObject *parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { dismiss(m_current.id); });
}

SnackHost& snackHostProvider() {
    static auto *host = new SnackHost;
    return *host;
}

SnackHost *SnackHost::create(QQmlEngine *, QJSEngine *) {
    SnackHost *host = &snackHostProvider();
    // The host is shared with C++ and must outlive the engine, which would otherwise take
    // ownership of it.
    QQmlEngine::setObjectOwnership(host, QQmlEngine::CppOwnership);
    return host;
}

std::chrono::milliseconds SnackHost::lifetimeFor(const SnackOptions& options) {
    if (options.duration) return *options.duration;
    return options.actionLabel.isEmpty() ? kDefaultLifetime : kActionLifetime;
}

QQuickItem *SnackHost::layerFor(const QQuickItem *item) const {
    for (const auto& layer : m_layers) {
        if (layer.isNull()) continue;
        // Without an item the layer attached earliest among those still alive wins.
        if (!item || layer->window() == item->window()) return layer;
    }
    return nullptr;
}

std::optional<SnackHandle> SnackHost::capture(const QQuickItem *context,
                                              std::optional<bool> aboveChrome) {
    QQuickItem *layer = snackHostProvider().layerFor(context);
    if (!layer) return std::nullopt;
    // An explicit choice wins, even false; a null context is not lifted.
    const bool lifted = aboveChrome ? *aboveChrome : (context && onFirstPage(context));
    return SnackHandle(layer, lifted);
}

void SnackHost::showSnack(const QString& message, const SnackOptions& options) {
    if (auto host = capture(nullptr, false)) host->show(message, options);
}

void SnackHost::show(QQuickItem *context, const QString& message, const QJSValue& options) {
    const std::optional<bool> lifted =
        options.isObject() ? optionalBool(options.property(QStringLiteral("aboveChrome")))
                           : std::nullopt;
    if (auto host = capture(context, lifted)) host->show(message, optionsFromJs(options));
}

void SnackHost::showOn(QQuickItem *layer, bool aboveChrome, const QString& message,
                       const SnackOptions& options) {
    if (!layer) return;
    m_timer.stop();
    // Ids count up from 1, so 0 can mean that no toast is shown. If toast 4 replaces toast 3, a
    // late dismiss(3) no longer matches and leaves 4 alone.
    m_current = Toast{m_nextId++,       message,     options.actionLabel,
                      options.onAction, aboveChrome, lifetimeFor(options)};
    m_timer.start(m_current.lifetime);
    emit currentChanged();
}

void SnackHost::dismiss(int id) {
    if (id == 0 || id != m_current.id) return;
    m_timer.stop();
    m_current = Toast{};
    emit currentChanged();
}

void SnackHost::activateAction(int id) {
    if (id == 0 || id != m_current.id) return;
    // Copied before dismiss() clears m_current. Dismissing first also lets the action show a toast
    // of its own without it being taken down here.
    const std::function<void()> action = m_current.onAction;
    dismiss(id);
    if (action) runAction(action);
}

void SnackHost::reportChromeHeight(qreal height) {
    // Compared with the last report, not the applied height: if 56 and then 0 arrive before the
    // queued calls run, the applied height is still 0, and comparing with that would drop the
    // second report and leave 56 standing. The 1 is added because qFuzzyCompare does not work
    // against 0.
    if (qFuzzyCompare(height + 1, m_lastReportedHeight + 1)) return;
    m_lastReportedHeight = height;
    // Never while the chrome lays itself out: the toast moves after this frame.
    QMetaObject::invokeMethod(
        this,
        [this, height] {
            if (qFuzzyCompare(height + 1, m_chromeHeight + 1)) return;
            m_chromeHeight = height;
            emit chromeHeightChanged();
        },
        Qt::QueuedConnection);
}

void SnackHost::attachLayer(QQuickItem *layer) {
    if (!layer || m_layers.contains(layer)) return;
    m_layers.removeAll(QPointer<QQuickItem>());
    m_layers.append(layer);
    // The QPointer is already null when destroyed() is emitted, so a binding that reads layerCount
    // again gets the lower number.
    connect(layer, &QObject::destroyed, this, &SnackHost::layersChanged);
    emit layersChanged();
}

int SnackHost::layerCount() const {
    return int(std::count_if(m_layers.cbegin(), m_layers.cend(),
                             [](const QPointer<QQuickItem>& layer) { return !layer.isNull(); }));
}

#include "moc_snack_host.cpp"
