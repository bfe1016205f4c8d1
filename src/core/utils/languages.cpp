/*
 * Keeps one table of code and name pairs and derives the code list and the locales from it, so an
 * entry added there reaches all three in the same order.
 */
#include "core/utils/languages.h"

const std::vector<std::pair<QString, QString>>& Languages::languageNames() {
    static const std::vector<std::pair<QString, QString>> names = {
        {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
    };
    return names;
}

const QStringList& Languages::codes() {
    // Built once, at first use; later calls return this same list.
    static const QStringList list = [] {
        QStringList out;
        for (const auto& [code, name] : languageNames()) out.append(code);
        return out;
    }();
    return list;
}

QList<QLocale> Languages::appLocales() {
    QList<QLocale> out;
    for (const auto& code : codes()) out.append(QLocale(code));
    return out;
}
