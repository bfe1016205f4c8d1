#pragma once

#include <QObject>

// The desktop's light/dark preference, for the "system" theme mode. Light
// whenever the desktop states none or cannot be asked.
class SystemColorScheme : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    [[nodiscard]] virtual bool prefersDark() const = 0;

  signals:
    void changed();
};
