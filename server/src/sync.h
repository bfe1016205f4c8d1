#pragma once

class Router;

// POST sync: stores the records a device pushes and answers the account's
// changes after the device's cursor, a page at a time.
void registerSyncRoutes(Router& router);
