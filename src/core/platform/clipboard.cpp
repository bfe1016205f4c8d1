/*
 * Routes text to the installed clipboard, or to a static fallback over Qt's.
 */
#include "core/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

Clipboard& clipboardProvider() {
    static SystemClipboard system;
    return Clipboard::s_current ? *Clipboard::s_current : system;
}

void Clipboard::setCurrent(Clipboard *clipboard) {
    s_current = clipboard;
}

void SystemClipboard::setText(const QString& text) {
    // The cast gives null for a missing application and for a plain QCoreApplication alike; Qt's
    // clipboard needs the GUI one.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setText(text);
    }
}

QString SystemClipboard::text() const {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return {};
    return QGuiApplication::clipboard()->text();
}
