#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

// Messaging for the views, as the QML singleton "Messaging". The verbs
// answer the key of the toast to show, empty for none:
//   onClicked: Ui.showReport(this, Messaging.openWhatsapp(client.phone, text))
class MessagingQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Messaging)
    QML_SINGLETON

  public:
    static MessagingQml *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE [[nodiscard]] bool canMessage(const QString& phone) const;
    Q_INVOKABLE QString openWhatsapp(const QString& phone, const QString& text = {}) const;
    Q_INVOKABLE QString openTelegram(const QString& phone, const QString& text = {}) const;

  private:
    explicit MessagingQml(QObject *parent = nullptr) : QObject(parent) {}
};
