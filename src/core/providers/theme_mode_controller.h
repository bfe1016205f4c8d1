#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

// The theme mode the user picked: system, light or dark (setting "theme_mode").
class ThemeModeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode mode READ mode WRITE set NOTIFY modeChanged)
    Q_PROPERTY(QString modeName READ modeName NOTIFY modeChanged)

  public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    // Reads the setting: "light" or "dark" exactly, anything else is system.
    // No default: the QML engine would take it over create() and make a
    // second, unparented holder of its own.
    explicit ThemeModeController(QObject *parent);
    static ThemeModeController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] Mode mode() const { return m_mode; }
    // "system", "light" or "dark".
    [[nodiscard]] QString modeName() const { return nameOf(m_mode); }
    [[nodiscard]] static QString nameOf(Mode mode);
    [[nodiscard]] static Mode fromName(const QString& name);

    // Shows the mode at once and stores it; a failed write only costs the
    // choice at the next start.
    Q_INVOKABLE void set(Mode mode);
    Q_INVOKABLE void setByName(const QString& name) { set(fromName(name)); }

  signals:
    void modeChanged();

  private:
    Mode m_mode = Mode::System;
};

ThemeModeController& themeModeProvider();
