/*
 * Finds a record's uuid in a QVariant by the variant's type, with fromScript handling script
 * values.
 */
#include "core/models/record_uuid.h"

#include <QJSValue>
#include <QVariantMap>

namespace {

QString fromScript(const QJSValue& value) {
    if (value.isString()) return value.toString();
    if (!value.isObject()) return {};
    const QJSValue uuid = value.property(QStringLiteral("uuid"));
    // A missing uuid is none, not the text "undefined".
    return uuid.isUndefined() || uuid.isNull() ? QString() : uuid.toString();
}

}  // namespace

QString recordUuid(const QVariant& record) {
    const QMetaType type = record.metaType();
    // Types are compared exactly, so a variant that could merely be converted to text, such as a
    // number, gives an empty string.
    if (type == QMetaType::fromType<QString>()) return record.toString();
    if (type == QMetaType::fromType<QVariantMap>())
        return record.toMap().value(QStringLiteral("uuid")).toString();
    if (type == QMetaType::fromType<QVariantHash>())
        return record.toHash().value(QStringLiteral("uuid")).toString();
    if (type == QMetaType::fromType<QJSValue>()) return fromScript(record.value<QJSValue>());
    return {};
}

#include "moc_record_uuid.cpp"
