#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlListReference>
#include <QVariant>
#include <QVariantList>

// The entries of a list handed over from QML: a list<T> property arrives as
// a list reference, a JS array as a QJSValue or a variant list.
inline QVariantList qmlListEntries(const QVariant& list) {
    if (list.metaType() == QMetaType::fromType<QQmlListReference>()) {
        const QQmlListReference ref = list.value<QQmlListReference>();
        QVariantList out;
        for (qsizetype i = 0; i < ref.count(); ++i) out.append(QVariant::fromValue(ref.at(i)));
        return out;
    }
    if (list.metaType() == QMetaType::fromType<QJSValue>())
        return list.value<QJSValue>().toVariant().toList();
    return list.toList();
}
