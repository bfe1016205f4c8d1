#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

// The uuid a view hands over for a record: the text itself, or the "uuid" of
// a record's map or script object; empty for none and for anything else.
[[nodiscard]] QString recordUuid(const QVariant& record);

// The same for the views, as the QML singleton RecordUuid:
//   existingUuid: RecordUuid.of(o.existing)
class RecordUuidQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordUuid)
    QML_SINGLETON

  public:
    using QObject::QObject;

    Q_INVOKABLE [[nodiscard]] static QString of(const QVariant& record) {
        return recordUuid(record);
    }
};
