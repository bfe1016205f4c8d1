// korvalt-server: the Korvalt API server, or with "admin" its staff tools.
#include "admin_cli.h"
#include "config.h"
#include "crypto.h"
#include "server_app.h"

#include <iostream>

int main(int argc, char **argv) {
    try {
        // Parsed inside the try, so that a bad argument reaches the handler that prints the usage
        // text.
        const ParsedCommandLine commandLine = parseCommandLine(argc, argv);
        if (commandLine.help) {
            std::cout << usage();
            return 0;
        }
        // Tested after help, which therefore works without a data directory, and before the
        // branch, so it binds the staff tools and the server alike.
        if (commandLine.config.dataDir.empty())
            throw std::invalid_argument("--data DIR (or KORVALT_SERVER_DATA) is required");
        crypto::init();
        if (!commandLine.rest.empty() && commandLine.rest.front() == "admin")
            return runAdmin(commandLine);
        if (!commandLine.rest.empty())
            throw std::invalid_argument("unknown argument \"" + commandLine.rest.front() + "\"");
        return runServer(commandLine.config);
    } catch (const std::invalid_argument& error) {
        // Must stay ahead of the std::exception handler: std::invalid_argument derives from it,
        // and usage errors would otherwise exit with 1 and no usage text.
        std::cerr << "korvalt-server: " << error.what() << "\n\n" << usage();
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "korvalt-server: " << error.what() << std::endl;
        return 1;
    }
}
