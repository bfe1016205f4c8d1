#include "support/form_env.h"

#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/snack_host.h"

#include <QLocale>

FormEnv::FormEnv() {
    // The texts in English and the numbers as en-US writes them; a test
    // switches language or locale after this for a case of its own.
    localizationProvider().setLanguage(QStringLiteral("en"));
    Formats::setSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    store.open();
    window = std::make_unique<QQuickWindow>();
    snackHostProvider().attachLayer(new QQuickItem(window->contentItem()));
    page = new QQuickItem(window->contentItem());
    mark();
}

FormEnv::~FormEnv() {
    snackHostProvider().dismiss(snackHostProvider().toastId());
    window.reset();
    Providers::resetForTesting();
}

void FormEnv::mark() {
    m_mark = snackHostProvider().toastId();
}

QString FormEnv::toastSinceMark() const {
    const SnackHost *host = &snackHostProvider();
    return host->isShown() && host->toastId() != m_mark ? host->message() : QString();
}

QString FormEnv::text(const char *key) {
    return Localization::text(key);
}
