/*
 * Exposes Formats to QML through one shared object that forwards its calls and holds no formatting
 * state of its own. Date arguments arrive as QVariant and pass through toDateTime first, so
 * unusable values end as kNoDate. When Formats::setLanguage changes the language it calls
 * languageWasSet, whose signal makes bindings on the notifying properties read the new values.
 */
#include "core/utils/formats_qml.h"

#include "core/l10n/localization.h"
#include "core/models/date_text.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"

#include <QQmlEngine>

FormatsQml::FormatsQml(QObject *parent) : QObject(parent) {}

FormatsQml& formatsQmlProvider() {
    // Created on first use and not deleted here. C++ and QML share this instance, which is why a
    // signal emitted from C++ reaches the views.
    static auto *self = new FormatsQml;
    return *self;
}

FormatsQml *FormatsQml::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(formatsQmlProvider());
}

void FormatsQml::languageWasSet() {
    // Creates the object if no view has asked for it yet, so the language may be set before QML
    // starts.
    emit formatsQmlProvider().languageChanged();
}

QString FormatsQml::language() const {
    return Formats::language();
}
bool FormatsQml::isFa() const {
    return Formats::isFa();
}
QString FormatsQml::groupSeparator() const {
    return Formats::groupSeparator();
}

QString FormatsQml::listSeparator() const {
    return Formats::listSeparator();
}

QString FormatsQml::faDigits(const QString& text) const {
    return Formats::faDigits(text);
}
QString FormatsQml::faDigitsIfFa(const QString& text) const {
    return Formats::faDigitsIfFa(text);
}
QString FormatsQml::number(qint64 value) const {
    return Formats::number(value);
}
QString FormatsQml::money(qint64 amount) const {
    return Formats::money(amount);
}

QString FormatsQml::moneyWithUnit(qint64 amount) const {
    return Formats::money(amount) + u' ' + localizationProvider().t(QStringLiteral("common.toman"));
}

QString FormatsQml::date(const QVariant& value) const {
    return Formats::date(toDateTime(value));
}

QString FormatsQml::shortDate(const QVariant& value) const {
    return Formats::shortDate(toDateTime(value));
}

QString FormatsQml::monthName(int month, bool jalali) const {
    return Formats::monthName(month, jalali);
}

QString FormatsQml::duration(qint64 seconds) const {
    return Formats::duration(seconds);
}
QString FormatsQml::clock(qint64 seconds) const {
    return Formats::clock(seconds);
}

QString FormatsQml::time(const QVariant& value) const {
    const auto dateTime = toDateTime(value);
    // Formats::time has no overload for an optional, so the missing case is answered here.
    return dateTime ? Formats::time(*dateTime) : Formats::kNoDate;
}

QString FormatsQml::percent(qint64 value) const {
    return Formats::percent(value);
}

std::optional<QDateTime> FormatsQml::toDateTime(const QVariant& value) {
    // QML's undefined arrives as an invalid variant, and null as a null one.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.metaType().id()) {
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            return dateTime.isValid() ? std::optional(dateTime) : std::nullopt;
        }
        case QMetaType::QDate: {
            const QDate day = value.toDate();
            // The first moment of that day in local time, so taking the date back out gives the
            // same day.
            return day.isValid() ? std::optional(day.startOfDay()) : std::nullopt;
        }
        case QMetaType::QString:
            return DateText::parse(value.toString());
        default:
            // Other types, plain numbers included, are not read as timestamps and count as no
            // date.
            return std::nullopt;
    }
}

#include "moc_formats_qml.cpp"
