#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The offered interface languages, always in this order: fa, en, tr, fr.
class Languages {
  public:
    // Language code and the language's own name.
    static const std::vector<std::pair<QString, QString>>& languageNames();
    static const QStringList& codes();
    // A new list of the four locales, language only.
    [[nodiscard]] static QList<QLocale> appLocales();
};
