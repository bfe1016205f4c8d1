#include "app/service_placeholders.h"

// Both stay silent: background work that fails or does nothing writes no line.
void ServicePlaceholders::checkForUpdate() {}

void ServicePlaceholders::materialiseLedgerRules() {}
