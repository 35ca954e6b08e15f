/*
 * Starts kswcfg. The arguments after the program name go to runKswcfg with the standard streams.
 * Any escaping std::exception becomes a message and status 1, and stdout is flushed and cleanup
 * run before returning.
 */
#include <exception>
#include <iostream>

#include "cli/entry_points.h"
#include "platform/exit_cleanup.h"

int main(int argc, char** argv) {
    ksw::CleanUpOnSignal signals;  // Ctrl-C or SIGTERM: nothing pinned or half-written is left
    int status = 1;
    try {
        status = ksw::cli::runKswcfg(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "kswcfg: " << e.what() << '\n';
    }
    std::cout.flush();
    ksw::cleanUpBeforeExit();
    return status;
}
