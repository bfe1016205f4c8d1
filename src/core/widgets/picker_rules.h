#pragma once

#include "core/widgets/option_filter.h"

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>

class QQmlEngine;
class QJSEngine;

// OptionFilter's rules for the picker views, as a QML singleton.
class PickerRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    explicit PickerRules(QObject *parent = nullptr) : QObject(parent) {}
    static PickerRules *create(QQmlEngine *, QJSEngine *) { return new PickerRules; }

    Q_INVOKABLE [[nodiscard]] bool isNewPick(const QVariant& picked,
                                             const QVariant& current) const {
        return OptionFilter::isNewPick(picked, current);
    }
    Q_INVOKABLE [[nodiscard]] QVariant pickedValue(const QVariant& picked) const {
        return OptionFilter::pickedValue(picked);
    }
    Q_INVOKABLE [[nodiscard]] QVariant choiceOf(const QVariant& picked) const {
        return OptionFilter::choiceOf(picked);
    }
    Q_INVOKABLE [[nodiscard]] int initialOffset(const QVariantList& options,
                                                const QVariant& current) const {
        return OptionFilter::initialOffset(options, current);
    }
    // What a picker shows for value: labeller(value) when the picker was given
    // a function, else the value as text; nothing for no value.
    Q_INVOKABLE [[nodiscard]] static QString labelOf(const QJSValue& labeller,
                                                     const QJSValue& value);
    Q_INVOKABLE [[nodiscard]] bool isCurrent(const QVariant& option,
                                             const QVariant& current) const {
        return OptionFilter::isCurrent(option, current);
    }
};
