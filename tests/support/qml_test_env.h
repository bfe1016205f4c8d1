#pragma once

#include <QList>
#include <QString>
#include <QtMessageHandler>

// Collects the warnings Qt and QML print while it lives, so that a test can
// fail on any of them.
class WarningCollector {
  public:
    WarningCollector();
    ~WarningCollector();

    [[nodiscard]] QStringList takeAll();

  private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous = nullptr;
};

// Registers the bundled fonts and points QSettings at a private directory,
// once per test process.
void prepareQmlTestEnvironment();
