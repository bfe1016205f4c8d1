#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

// The choice lists of the ledger's forms and their labels.
class LedgerLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static LedgerLabels *create(QQmlEngine *, QJSEngine *) { return new LedgerLabels; }

    // Every category, in the order of LedgerCategory.
    Q_INVOKABLE [[nodiscard]] static QVariantList categoryOptions();
    Q_INVOKABLE [[nodiscard]] static QString categoryLabel(int category);
    // Days of month 1 to 31.
    Q_INVOKABLE [[nodiscard]] static QVariantList dayOptions();
    Q_INVOKABLE [[nodiscard]] static QString dayLabel(int day);
    // Days of advance reminder.
    Q_INVOKABLE [[nodiscard]] static QVariantList remindOptions();
    Q_INVOKABLE [[nodiscard]] static QString remindLabel(int days);
};
