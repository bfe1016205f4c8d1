#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QQmlEngine;

// Brings the application up in its fixed order: fonts and localisation, the
// local store, the trusted clock, then the root view. When the store cannot
// be opened, only the start-up error view is shown; its Retry runs the whole
// start-up again.
class Startup : public QObject {
    Q_OBJECT

  public:
    explicit Startup(QQmlEngine *engine, QObject *parent = nullptr);
    ~Startup() override;

    // One whole start-up. Completes once the first view is up.
    QCoro::Task<void> run();
    [[nodiscard]] QObject *root() const { return m_root; }
    [[nodiscard]] bool failed() const { return m_failed; }

    static inline const QUrl kAppUrl{QStringLiteral("qrc:/Korvalt/KorvaltApp.qml")};
    static inline const QUrl kErrorUrl{QStringLiteral("qrc:/Korvalt/StartupError.qml")};

  public slots:
    // Fire-and-forget form of run(), for the retry button and main.
    void start();

  signals:
    void mounted();

  private:
    void mount(const QUrl& url, const QVariantMap& properties);

    QQmlEngine *m_engine;
    QPointer<QObject> m_root;
    bool m_failed = false;
};
