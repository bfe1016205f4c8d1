/*
 * Makes the messaging calls available to QML through one object, where the text may be left out
 * and is then empty.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>
#include <QString>

class QQmlEngine;
class QJSEngine;

// Messaging for the views, as the QML singleton "Messaging":
//   onClicked: Messaging.openWhatsapp(this, client.phone, text)
class MessagingQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Messaging)
    QML_SINGLETON

  public:
    static MessagingQml *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE [[nodiscard]] bool canMessage(const QString& phone) const;
    Q_INVOKABLE bool openWhatsapp(QQuickItem *context, const QString& phone,
                                  const QString& text = {}) const;
    Q_INVOKABLE bool openTelegram(QQuickItem *context, const QString& phone,
                                  const QString& text = {}) const;

  private:
    // Private, so the QML engine cannot construct the singleton itself and has to go through
    // create().
    explicit MessagingQml(QObject *parent = nullptr) : QObject(parent) {}
};
