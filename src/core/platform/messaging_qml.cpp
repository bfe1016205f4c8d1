/*
 * Passes calls from QML straight to the static Messaging methods and holds no state of its own.
 */
#include "core/platform/messaging_qml.h"

#include "core/platform/messaging.h"

#include <QQmlEngine>

MessagingQml *MessagingQml::create(QQmlEngine *, QJSEngine *) {
    // One object serves every engine and is never deleted; C++ ownership keeps the QML engine from
    // destroying it.
    static auto *self = new MessagingQml;
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

bool MessagingQml::canMessage(const QString& phone) const {
    return Messaging::canMessage(phone);
}

QString MessagingQml::openWhatsapp(const QString& phone, const QString& text) const {
    return Messaging::openWhatsapp(phone, text);
}

QString MessagingQml::openTelegram(const QString& phone, const QString& text) const {
    return Messaging::openTelegram(phone, text);
}

#include "moc_messaging_qml.cpp"
