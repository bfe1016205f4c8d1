#include "core/l10n/localization.h"
#include "core/l10n/localization_testing.h"

#include "core/utils/formats.h"
#include "core/utils/languages.h"

#include <QDebug>
#include <QFile>
#include <QQmlEngine>
#include <QSettings>

#include <nlohmann/json.hpp>

Localization::Localization(QObject *parent) : QObject(parent) {}

Localization *Localization::instance() {
    static Localization *self = new Localization;
    return self;
}

Localization *Localization::create(QQmlEngine *, QJSEngine *) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Localization::init() {
    if (m_texts.isEmpty()) loadFiles();
    const QString saved = QSettings().value(QLatin1String(kSettingsKey)).toString();
    const QString resolved = resolve(saved);
    Formats::setLanguage(resolved);
    if (resolved != m_language) {
        m_language = resolved;
        emit languageChanged();
    }
}

void Localization::loadFiles() {
    for (const auto& lang : Languages::codes()) {
        QFile file(QStringLiteral(":/assets/translations/%1.json").arg(lang));
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "translation file missing:" << file.fileName();
            continue;
        }
        const QByteArray bytes = file.readAll();
        const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                                                nullptr, false);
        if (!json.is_object()) {
            qDebug() << "translation file is not a JSON object:" << file.fileName();
            continue;
        }
        auto& table = m_texts[lang];
        for (const auto& [key, value] : json.items()) {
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
    return instance()->t(QString::fromLatin1(key));
}

namespace {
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
    } else if (auto it = m_texts.constFind(m_language); it != m_texts.constEnd() && it->contains(key)) {
        text = it->value(key);
    } else if (auto fa = m_texts.constFind(QString::fromLatin1(kFallback));
               fa != m_texts.constEnd() && fa->contains(key)) {
        text = fa->value(key);
    } else {
        return key;
    }
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toString());
    }
    return text;
}

QString Localization::t(const QString& key,
                        std::initializer_list<std::pair<QString, QString>> args) const {
    QVariantMap map;
    for (const auto& [name, value] : args) map.insert(name, value);
    return t(key, map);
}

void Localization::setLanguage(const QString& code) {
    const QString resolved = resolve(code);
    QSettings().setValue(QLatin1String(kSettingsKey), resolved);
    Formats::setLanguage(resolved);
    if (resolved == m_language) return;
    m_language = resolved;
    emit languageChanged();
}

bool Localization::hasKey(const QString& language, const QString& key) const {
    return m_texts.value(language).contains(key);
}

QStringList Localization::keys(const QString& language) const {
    return m_texts.value(language).keys();
}
