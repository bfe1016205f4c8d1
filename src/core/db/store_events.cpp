#include "core/db/store_events.h"

StoreEvents& storeEventsProvider() {
    static StoreEvents events;
    return events;
}
