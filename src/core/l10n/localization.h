#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

class QQmlEngine;
class QJSEngine;

// The interface language and its texts. One JSON file per language under
// qrc:/assets/translations, a flat object of dotted keys. A key missing from
// the current language falls back to fa, then to the key itself. The chosen
// language is kept in the user defaults and restored at the next start.
class Localization : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool rtl READ isRtl NOTIFY languageChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY languageChanged)

  public:
    static Localization *create(QQmlEngine *, QJSEngine *);

    static constexpr const char *kFallback = "fa";
    static constexpr const char *kSettingsKey = "language";

    // Loads the texts and restores the saved language (fa when none or unknown).
    void init();

    [[nodiscard]] QString language() const { return m_language; }
    [[nodiscard]] bool isRtl() const { return m_language == QLatin1String("fa"); }
    [[nodiscard]] QString fontFamily() const;

    // The text of key with "{name}" placeholders replaced from args.
    Q_INVOKABLE [[nodiscard]] QString t(const QString& key, const QVariantMap& args = {}) const;
    [[nodiscard]] QString t(const QString& key,
                            std::initializer_list<std::pair<QString, QString>> args) const;
    // The current language's text of a key, for C++ callers.
    [[nodiscard]] static QString text(const char *key);
    [[nodiscard]] static QString text(const char *key,
                                      std::initializer_list<std::pair<QString, QString>> args);
    [[nodiscard]] static QString text(const QString& key,
                                      std::initializer_list<std::pair<QString, QString>> args = {});
    // The text of key for a count: key + "_one" where the language reads the
    // count as one (en and tr: 1; fr: 0 and 1; fa has no such form), else key.
    // "{count}" is the count as Formats::number writes it, beside args.
    [[nodiscard]] static QString counted(
        const char *key, qint64 count,
        std::initializer_list<std::pair<QString, QString>> args = {});
    [[nodiscard]] static bool readsAsOne(const QString& language, qint64 count);
    // Switches and saves the language; an unknown code resolves to fa.
    Q_INVOKABLE void setLanguage(const QString& code);
    // Whether a language file holds the key (tests of the translation files).
    // template with each "{name}" that args holds replaced by its value.
    [[nodiscard]] static QString fillPlaceholders(const QString& text, const QVariantMap& args);
    [[nodiscard]] bool hasKey(const QString& language, const QString& key) const;
    [[nodiscard]] QStringList keys(const QString& language) const;

  signals:
    void languageChanged();

  private:
    friend Localization& localizationProvider();
    explicit Localization(QObject *parent = nullptr);
    void loadFiles();
    [[nodiscard]] static QString resolve(const QString& code);

    QString m_language = QStringLiteral("fa");
    QHash<QString, QHash<QString, QString>> m_texts;
};

Localization& localizationProvider();

namespace l10n {
// Shorthand for Localization::text where a file builds many texts
// (`using l10n::t;` in its unnamed namespace).
inline QString t(const char *key) {
    return Localization::text(key);
}
}  // namespace l10n
