/*
 * Loads one text table per language, keeps the current language and turns keys into texts for C++
 * and QML through one shared instance. init() has to run before texts are asked for, since until
 * then t() finds no loaded table. Both init() and setLanguage() resolve the code, switch Formats
 * and Qt's own translations, and only then announce a change, so listeners that rebuild on the
 * signal find everything switched. The static text() and counted() helpers end in t(), which looks
 * the key up and then fills the placeholders.
 */
#include "core/l10n/localization.h"
#include "core/l10n/localization_testing.h"

#include "core/utils/formats.h"
#include "core/utils/languages.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QSettings>
#include <QTranslator>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

Localization::Localization(QObject *parent) : QObject(parent) {}

Localization& localizationProvider() {
    // Created on first use and never deleted, so callers that run during shutdown can still reach
    // it.
    static Localization *self = new Localization;
    return *self;
}

Localization *Localization::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(localizationProvider());
}

namespace {

// Qt's own texts (its file dialog's buttons, for one) follow the interface
// language where Qt ships a translation; otherwise they stay English. Only
// the widget texts: the QML engine's messages stay English in the logs.
void installToolkitTranslations(const QString& language) {
    // installedFor is the language last tried. It is set before loading, so a translation that
    // fails to load is not tried again until the language changes. installed owns the active
    // translator.
    static QString installedFor;
    static std::vector<std::unique_ptr<QTranslator>> installed;
    // Without an application nothing is recorded, so a later call still does the work.
    if (!QCoreApplication::instance() || language == installedFor) return;
    installedFor = language;
    for (auto& translator : installed) QCoreApplication::removeTranslator(translator.get());
    installed.clear();
    if (language == QLatin1String("en")) return;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language, dir)) return;
    QCoreApplication::installTranslator(translator.get());
    installed.push_back(std::move(translator));
}

}  // namespace

void Localization::init() {
    // Once a table is loaded, a further init() only rereads the saved language.
    if (m_texts.isEmpty()) loadFiles();
    const QString saved = QSettings().value(QLatin1String(kSettingsKey)).toString();
    const QString resolved = resolve(saved);
    Formats::setLanguage(resolved);
    installToolkitTranslations(resolved);
    if (resolved != m_language) {
        m_language = resolved;
        emit languageChanged();
    }
}

void Localization::loadFiles() {
    for (const auto& lang : Languages::codes()) {
        QFile file(QStringLiteral(":/assets/translations/%1.json").arg(lang));
        if (!file.open(QIODevice::ReadOnly)) {
            qCDebug(lcL10n) << "translation file missing:" << file.fileName();
            continue;
        }
        const QByteArray bytes = file.readAll();
        // With exceptions off, malformed JSON yields a discarded value, which is no object and so
        // is skipped by the check below.
        const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                                                nullptr, false);
        if (!json.is_object()) {
            qCDebug(lcL10n) << "translation file is not a JSON object:" << file.fileName();
            continue;
        }
        auto& table = m_texts[lang];
        for (const auto& [key, value] : json.items()) {
            // Nested objects are not walked, so a text inside one is dropped and its key falls
            // back.
            if (value.is_string()) {
                table.insert(QString::fromStdString(key),
                             QString::fromStdString(value.get<std::string>()));
            }
        }
    }
}

QString Localization::resolve(const QString& code) {
    return Languages::codes().contains(code) ? code : QString::fromLatin1(kFallback);
}

QString Localization::fontFamily() const {
    return isRtl() ? QStringLiteral("Vazirmatn") : QStringLiteral("Poppins");
}

QString Localization::text(const char *key) {
    return localizationProvider().t(QString::fromLatin1(key));
}

QString Localization::text(const char *key,
                           std::initializer_list<std::pair<QString, QString>> args) {
    return localizationProvider().t(QString::fromLatin1(key), args);
}

QString Localization::text(const QString& key,
                           std::initializer_list<std::pair<QString, QString>> args) {
    return localizationProvider().t(key, args);
}

// Languages not listed, fa among them, have no separate form; a count of -1 never reads as one.
bool Localization::readsAsOne(const QString& language, qint64 count) {
    if (language == QLatin1String("fr")) return count == 0 || count == 1;
    if (language == QLatin1String("en") || language == QLatin1String("tr")) return count == 1;
    return false;
}

QString Localization::counted(const char *key, qint64 count,
                              std::initializer_list<std::pair<QString, QString>> args) {
    const Localization& l10n = localizationProvider();
    QVariantMap map{{QStringLiteral("count"), Formats::number(count)}};
    // Runs after "count" is set, so an argument of that name replaces the formatted number.
    for (const auto& [name, value] : args) map.insert(name, value);
    const QString other = QString::fromLatin1(key);
    if (readsAsOne(l10n.language(), count)) {
        const QString one = other + QStringLiteral("_one");
        // Looked up in the current language alone: without a "_one" text there, the plain key is
        // used rather than fa's "_one".
        if (l10n.hasKey(l10n.language(), one)) return l10n.t(one, map);
    }
    return l10n.t(other, map);
}

namespace {
// Read by t() ahead of the loaded tables, for the current language only.
QHash<QString, QHash<QString, QString>> s_testTexts;
}  // namespace

void setTranslationForTesting(const QString& language, const QString& key, const QString& text) {
    s_testTexts[language].insert(key, text);
}

QString Localization::t(const QString& key, const QVariantMap& args) const {
    QString text;
    if (auto test = s_testTexts.constFind(m_language);
        test != s_testTexts.constEnd() && test->contains(key)) {
        text = test->value(key);
    } else if (auto it = m_texts.constFind(m_language);
               it != m_texts.constEnd() && it->contains(key)) {
        text = it->value(key);
    } else if (auto fa = m_texts.constFind(QString::fromLatin1(kFallback));
               fa != m_texts.constEnd() && fa->contains(key)) {
        text = fa->value(key);
    } else {
        // The bare key goes back without any placeholder filled.
        return key;
    }
    return fillPlaceholders(text, args);
}

// With count = 3, "{a} of {count}" gives "{a} of 3": a is not in args, so its braces stay.
QString Localization::fillPlaceholders(const QString& text, const QVariantMap& args) {
    if (args.isEmpty()) return text;
    // One scan of the template: a filled-in value is never read again, so a
    // name such as "{count}" stays as the user typed it.
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        if (open < 0) break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) break;
        const auto name = QStringView(text).sliced(open + 1, close - open - 1);
        const auto value = args.constFind(name.toString());
        if (value == args.constEnd()) {
            // Not an argument: keep the brace and look again just after it.
            out += QStringView(text).sliced(from, open + 1 - from);
            // In "{ {name}" the first match reads " {name"; going on one character later finds the
            // real placeholder.
            from = open + 1;
            continue;
        }
        out += QStringView(text).sliced(from, open - from);
        out += value->toString();
        from = close + 1;
    }
    // The rest after the last placeholder, or text whose brace is never closed.
    out += QStringView(text).sliced(from);
    return out;
}

QString Localization::t(const QString& key,
                        std::initializer_list<std::pair<QString, QString>> args) const {
    QVariantMap map;
    for (const auto& [name, value] : args) map.insert(name, value);
    return t(key, map);
}

void Localization::setLanguage(const QString& code) {
    const QString resolved = resolve(code);
    // Saved even when the language stays the same, and as resolved, so an unknown code is stored
    // as fa.
    QSettings().setValue(QLatin1String(kSettingsKey), resolved);
    Formats::setLanguage(resolved);
    installToolkitTranslations(resolved);
    if (resolved == m_language) return;
    m_language = resolved;
    emit languageChanged();
}

// Asks that language's loaded table only: neither the fa fallback nor texts set for testing count.
bool Localization::hasKey(const QString& language, const QString& key) const {
    return m_texts.value(language).contains(key);
}

// In no fixed order, as the table is a hash.
QStringList Localization::keys(const QString& language) const {
    return m_texts.value(language).keys();
}

#include "moc_localization.cpp"
