#pragma once

#include "config.h"

// "korvalt-server admin ...": what only staff may do, straight on the data
// directory's database (safe beside a running server). Returns the exit code.
int runAdmin(const ParsedCommandLine& commandLine);
