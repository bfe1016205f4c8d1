/*
 * Backs wireForTests() with wireStore() instead; linking the wireCore() variant too would clash.
 */
#include "support/store_fixture.h"

#include "core/sync/store_wiring.h"

void wireForTests() {
    wireStore();
}
