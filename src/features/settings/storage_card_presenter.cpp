/*
 * Turns the storage usage held in m_usage into what the card shows: a state, two translated texts
 * and a nearly-full flag. No text is stored; a usage or language change emits changed(), and the
 * view then reads the getters again. Reloads are asked for in two places, the refresh action and
 * the return to the settings tab.
 */
#include "features/settings/storage_card_presenter.h"

#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"

StorageCardPresenter::StorageCardPresenter(QObject *parent) : QObject(parent) {
    connect(&m_usage, &StorageUsage::changed, this, &StorageCardPresenter::changed);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &StorageCardPresenter::changed);
    // Recorded before connecting, so the first tabChanged is compared with the real tab and not
    // with -1.
    m_lastTab = homeTabProvider().tab();
    connect(&homeTabProvider(), &HomeTabController::tabChanged, this,
            &StorageCardPresenter::onTabChanged);
}

StorageCardPresenter::Status StorageCardPresenter::status() const {
    // A failure wins over an older value, but only once nothing is loading; during a retry the
    // card falls through to that value or to Loading.
    if (m_usage.failed() && !m_usage.loading()) return Status::Failed;
    // A value already shown stays while a newer one is on its way.
    if (m_usage.info()) return Status::Ready;
    return Status::Loading;
}

bool StorageCardPresenter::nearlyFull() const {
    return m_usage.info() && nearlyFull(*m_usage.info());
}

// With a limit of 100, 90 used gives 900 >= 900 and counts, while 89 gives 890 and does not. A
// zero limit is ruled out first, since 0 >= 0 would pass.
bool StorageCardPresenter::nearlyFull(const StorageInfo& info) {
    if (!info.limit || *info.limit <= 0) return false;
    // Whole numbers: exactly 90 % must count, whatever floating point says.
    return static_cast<long double>(info.used) * 10 >= static_cast<long double>(*info.limit) * 9;
}

QString StorageCardPresenter::usageText() const {
    if (!m_usage.info()) return {};
    const auto *l10n = &localizationProvider();
    if (m_usage.unlimited()) {
        return l10n->t(QStringLiteral("settings.storage_used_unlimited"),
                       {{QStringLiteral("used"), m_usage.usedText()}});
    }
    return l10n->t(QStringLiteral("settings.storage_used"),
                   {{QStringLiteral("used"), m_usage.usedText()},
                    {QStringLiteral("limit"), m_usage.limitText()}});
}

QString StorageCardPresenter::hintText() const {
    if (!m_usage.info()) return {};
    const auto *l10n = &localizationProvider();
    if (m_usage.unlimited()) return l10n->t(QStringLiteral("settings.storage_unlimited_hint"));
    return l10n->t(QStringLiteral("settings.storage_hint"),
                   {{QStringLiteral("max"), m_usage.maxFileText()}});
}

void StorageCardPresenter::refresh() {
    m_usage.reload(true);
}

void StorageCardPresenter::onTabChanged() {
    const int tab = homeTabProvider().tab();
    const int previous = m_lastTab;
    m_lastTab = tab;
    // Coming back to this tab re-reads through the cache (fresh within 600 s).
    if (tab == kSettingsTab && previous != kSettingsTab) m_usage.reload(false);
}

#include "moc_storage_card_presenter.cpp"
