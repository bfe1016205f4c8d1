/*
 * Puts trimmed text on the clipboard with a haptic tick, resolving a QML value to text first;
 * blank text ends in a toast instead.
 */
#include "core/widgets/copy_action.h"

#include "core/l10n/localization.h"
#include "core/platform/clipboard.h"
#include "core/utils/haptics.h"
#include "core/utils/logging.h"
#include "core/widgets/snack_host.h"

bool CopyAction::copy(QQuickItem *context, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (auto host = SnackHost::capture(context))
            host->show(localizationProvider().t(QStringLiteral("common.nothing_to_copy")));
        return false;
    }
    clipboardProvider().setText(trimmed);
    Haptics::tick();
    return true;
}

bool CopyAction::copyOf(QQuickItem *context, const QJSValue& source) {
    const QJSValue text = source.isCallable() ? source.call() : source;
    if (text.isError()) {
        qCWarning(lcUi) << "copy text failed:" << text.toString();
        return false;
    }
    // Undefined and null would otherwise turn into those very words; as blank text they take the
    // toast path in copy.
    return copy(context, text.isUndefined() || text.isNull() ? QString() : text.toString());
}

#include "moc_copy_action.cpp"
