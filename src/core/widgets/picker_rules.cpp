/*
 * Turns a picker's value into display text, through a JavaScript function when one is given.
 */
#include "core/widgets/picker_rules.h"

#include "core/utils/logging.h"

QString PickerRules::labelOf(const QJSValue& labeller, const QJSValue& value) {
    if (value.isUndefined() || value.isNull()) return {};
    if (!labeller.isCallable()) return value.toString();
    const QJSValue label = labeller.call({value});
    // A labeller that throws returns an error value, which is logged and shown as empty text.
    if (label.isError()) {
        qCWarning(lcUi) << "picker label failed:" << label.toString();
        return {};
    }
    return label.isUndefined() || label.isNull() ? QString() : label.toString();
}

#include "moc_picker_rules.cpp"
