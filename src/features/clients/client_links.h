#pragma once

#include <QString>
#include <QUrl>

class QQuickItem;

// Contact links made from stored, synced text. The text is the link's whole
// path: "?" and "#" are escaped, so an address like "a@b.c?attach=/etc/passwd"
// can never smuggle a query to the mail app.
namespace ClientLinks {

[[nodiscard]] QUrl tel(const QString& phone);
[[nodiscard]] QUrl mailto(const QString& email);

// Opens the link with the system's handler; a refusal or a failure shows
// "clients.contact_failed" while context is still there. True when opened.
bool launchLink(const QQuickItem *context, const QUrl& link);

}  // namespace ClientLinks
