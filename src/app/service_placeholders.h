#pragma once

// Stand-ins for services that are still being built; they do nothing yet.
// The update checker and the ledger scheduler replace them.
namespace ServicePlaceholders {
// The once-per-run update check against "app/meta".
void checkForUpdate();
// Makes this month's ledger entries from the active rules.
void materialiseLedgerRules();
}  // namespace ServicePlaceholders
