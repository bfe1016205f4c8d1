#pragma once

// Connects the parts of core that must not know each other: the store's
// (wireStore()) and a deleted project taking its running timer with it. Safe
// to call more than once.
void wireCore();
