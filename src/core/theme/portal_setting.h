#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

// One value of the desktop portal's settings (org.freedesktop.portal.Settings):
// read once when made and followed through its SettingChanged signal. Without
// a session bus or a portal it says nothing.
class PortalSetting : public QObject {
    Q_OBJECT

  public:
    PortalSetting(QString ns, QString key, QObject *parent = nullptr);

    // Read() wraps the value in one more variant than ReadOne() does, and a
    // D-Bus argument may hold it: the value inside.
    [[nodiscard]] static QVariant unwrap(QVariant value);

  signals:
    // The setting's value, unwrapped, as read and on each change.
    void valueChanged(const QVariant& value);

  private slots:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

  private:
    QString m_namespace;
    QString m_key;
};
