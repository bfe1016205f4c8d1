#pragma once

#include "config.h"

// Serves the API until SIGINT or SIGTERM. Prints the address it listens on
// as its first line ("korvalt-server listening on http://HOST:PORT"), so a
// caller that asked for port 0 can read the port. Returns the exit code.
int runServer(const Config& config);
