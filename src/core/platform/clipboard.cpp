#include "core/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

Clipboard& Clipboard::current() {
    static SystemClipboard system;
    return s_current ? *s_current : system;
}

void Clipboard::setCurrent(Clipboard *clipboard) {
    s_current = clipboard;
}

void SystemClipboard::setText(const QString& text) {
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setText(text);
    }
}

QString SystemClipboard::text() const {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return {};
    return QGuiApplication::clipboard()->text();
}
