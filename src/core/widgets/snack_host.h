#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;
#include <QQuickItem>

// What a toast carries besides its message.
struct SnackOptions {
    // Shown on the button; an empty label with an action gives an unlabelled button.
    QString actionLabel;
    // The button is shown exactly when this is set.
    std::function<void()> onAction;
    // None: 3.2 s, or 5 s when actionLabel is not empty.
    std::optional<std::chrono::milliseconds> duration;
};

// A host captured before an await: it remembers the window's toast layer and
// whether the toast sits above the home shell's bottom chrome. Showing through
// a host whose window has gone does nothing.
class SnackHandle {
  public:
    SnackHandle(QQuickItem *layer, bool aboveChrome);

    [[nodiscard]] bool isValid() const { return !m_layer.isNull(); }
    [[nodiscard]] bool aboveChrome() const { return m_aboveChrome; }
    void show(const QString& message, const SnackOptions& options = {}) const;

  private:
    QPointer<QQuickItem> m_layer;
    bool m_aboveChrome = false;
};

// The app's toast host: one toast at a time, floating near the bottom of the
// window above every sheet and dialog. A new toast replaces the current one at
// once; the timer or action of a replaced toast never touches its successor.
// The view (SnackLayer.qml) only binds to the properties below.
class SnackHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ isShown NOTIFY currentChanged)
    Q_PROPERTY(int toastId READ toastId NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY currentChanged)
    Q_PROPERTY(bool aboveChrome READ aboveChrome NOTIFY currentChanged)
    Q_PROPERTY(qreal chromeHeight READ chromeHeight NOTIFY chromeHeightChanged)
    // How many toast layers are attached: a binding that captures a host
    // reads it to capture again once a window's layer comes or goes.
    Q_PROPERTY(int layerCount READ layerCount NOTIFY layersChanged)

  public:
    static constexpr std::chrono::milliseconds kDefaultLifetime{3200};
    static constexpr std::chrono::milliseconds kActionLifetime{5000};

    static SnackHost *create(QQmlEngine *, QJSEngine *);

    // Shows a toast on the app's window (not lifted above the bottom chrome);
    // nothing happens while no window has a toast layer.
    void showSnack(const QString& message, const SnackOptions& options = {});

    // The host of the window that holds context (any window with a layer when
    // context is null), or none when there is no layer. Without aboveChrome
    // the toast is lifted exactly when context sits on the shell's own page.
    [[nodiscard]] static std::optional<SnackHandle> capture(
        const QQuickItem *context = nullptr, std::optional<bool> aboveChrome = std::nullopt);

    // QML: show(context, message, {actionLabel, onAction, duration (ms), aboveChrome}).
    Q_INVOKABLE void show(QQuickItem *context, const QString& message,
                          const QJSValue& options = QJSValue());

    // The toast's button: dismisses toast id first, then runs its action.
    Q_INVOKABLE void activateAction(int id);
    // The timer or the action; a stale id does nothing.
    Q_INVOKABLE void dismiss(int id);
    // SnackAnchor: the bottom chrome's height (0 when it leaves the tree).
    Q_INVOKABLE void reportChromeHeight(qreal height);
    // SnackLayer registers itself; a destroyed layer drops out by itself.
    Q_INVOKABLE void attachLayer(QQuickItem *layer);

    [[nodiscard]] bool isShown() const { return m_current.id != 0; }
    [[nodiscard]] int toastId() const { return m_current.id; }
    [[nodiscard]] QString message() const { return m_current.message; }
    [[nodiscard]] QString actionLabel() const { return m_current.actionLabel; }
    [[nodiscard]] bool hasAction() const { return static_cast<bool>(m_current.onAction); }
    [[nodiscard]] bool aboveChrome() const { return m_current.aboveChrome; }
    [[nodiscard]] qreal chromeHeight() const { return m_chromeHeight; }
    [[nodiscard]] int layerCount() const;
    // The lifetime the current toast was given (0 when none is shown).
    [[nodiscard]] std::chrono::milliseconds currentLifetime() const { return m_current.lifetime; }
    [[nodiscard]] static std::chrono::milliseconds lifetimeFor(const SnackOptions& options);

    // The layer of the window that holds item, or null.
    [[nodiscard]] QQuickItem *layerFor(const QQuickItem *item) const;

  signals:
    void currentChanged();
    void chromeHeightChanged();
    void layersChanged();

  private:
    friend SnackHost& snackHostProvider();
    explicit SnackHost(QObject *parent = nullptr);
    friend class SnackHandle;
    void showOn(QQuickItem *layer, bool aboveChrome, const QString& message,
                const SnackOptions& options);

    struct Toast {
        int id = 0;
        QString message;
        QString actionLabel;
        std::function<void()> onAction;
        bool aboveChrome = false;
        std::chrono::milliseconds lifetime{0};
    };
    Toast m_current;
    int m_nextId = 1;
    QTimer m_timer;
    QList<QPointer<QQuickItem>> m_layers;
    qreal m_chromeHeight = 0;
    qreal m_lastReportedHeight = 0;
};

SnackHost& snackHostProvider();
