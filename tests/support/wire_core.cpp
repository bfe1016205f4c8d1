/*
 * Backs wireForTests() with wireCore(); a program can link only one such definition.
 */
#include "support/store_fixture.h"

#include "core/shared/core_wiring.h"

void wireForTests() {
    wireCore();
}
