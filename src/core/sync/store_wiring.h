#pragma once

// Connects the store's parts that must not know each other: the sync engine
// hears of local changes and the repositories take what a sync stored. Safe
// to call more than once. wireCore() adds what lies above the store.
void wireStore();
