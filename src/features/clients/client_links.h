#pragma once

#include <QString>
#include <QUrl>

// Contact links made from stored, synced text. The text is the link's whole
// path: "?" and "#" are escaped, so an address like "a@b.c?attach=/etc/passwd"
// can never smuggle a query to the mail app.
namespace ClientLinks {

[[nodiscard]] QUrl tel(const QString& phone);
[[nodiscard]] QUrl mailto(const QString& email);

// Opens the link with the system's handler; a refusal or a failure is one
// debug line. True when opened. Never throws.
bool launchLink(const QUrl& link);

}  // namespace ClientLinks
