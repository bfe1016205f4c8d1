/*
 * Looks an icon's name up in a fixed table of translation keys, which is built on the first call
 * and shared by later ones.
 */
#include "core/widgets/icon_names.h"

#include <QHash>

QString IconNames::keyFor(const QString& iconName) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("arrow_back"), QStringLiteral("common.back")},
        {QStringLiteral("arrow_forward"), QStringLiteral("common.back")},
        {QStringLiteral("more_vert"), QStringLiteral("common.more_options")},
        {QStringLiteral("close"), QStringLiteral("common.close")},
        {QStringLiteral("add"), QStringLiteral("common.add")},
        {QStringLiteral("delete"), QStringLiteral("common.delete")},
        {QStringLiteral("delete_outline"), QStringLiteral("common.delete")},
        {QStringLiteral("edit"), QStringLiteral("common.edit")},
    };
    // A name missing from the table gives a default-constructed QString, so callers test for an
    // empty result.
    return keys.value(iconName);
}

#include "moc_icon_names.cpp"
