/*
 * Routes the store's two events: a local change updates the sync engine, and records stored by a
 * sync go to the repositories.
 */
#include "core/sync/store_wiring.h"

#include "core/db/store_events.h"
#include "core/repos/repos.h"
#include "core/sync/sync_engine.h"

void wireStore() {
    static bool wired = false;
    if (wired) return;
    // Set before connecting, so a repeated call cannot make one change be handled twice.
    wired = true;
    StoreEvents& events = storeEventsProvider();
    // Failures are caught where the change is announced.
    QObject::connect(&events, &StoreEvents::changedLocally, &events,
                     [] { syncEngineProvider().noteLocalChange(); });
    QObject::connect(&events, &StoreEvents::storedBySync, &events,
                     [](const StoredCollections& stored) { applyToRepos(stored); });
}
