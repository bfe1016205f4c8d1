/*
 * Appends one map per option and returns the builder, so the order of chained calls is the order
 * of the list.
 */
#include "core/widgets/picker_options.h"

#include <QVariantMap>

PickerOptions& PickerOptions::none(const QString& label, const QVariant& value) {
    return add(value, label);
}

PickerOptions& PickerOptions::add(const QVariant& value, const QString& label,
                                  const QString& subtitle) {
    QVariantMap option{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
    // OptionFilter::parse reads a missing key as an empty subtitle.
    if (!subtitle.isEmpty()) option.insert(QStringLiteral("subtitle"), subtitle);
    m_options.append(option);
    return *this;
}
