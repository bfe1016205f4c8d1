/*
 * Hands out the one StoreEvents object, built on first use.
 */
#include "core/db/store_events.h"

StoreEvents& storeEventsProvider() {
    static StoreEvents events;
    return events;
}

#include "moc_store_events.cpp"
