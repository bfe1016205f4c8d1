#pragma once

// Connects the parts of core that must not know each other: the sync engine
// hears of local changes, the repositories take what a sync stored, and a
// deleted project takes its running timer with it. Safe to call more than once.
void wireCore();
