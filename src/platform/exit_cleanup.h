#pragma once
// Leaving the workstation as it was found, however the program ends.
//
// cleanUpBeforeExit() is the last thing every front end does: the temporary files still open
// are removed, and every neighbour entry and host route the program pinned is removed (and
// what those replaced is put back); nothing is pinned after it.
//
// SIGINT and SIGTERM: while a CleanUpOnSignal lives, a signal makes a thread of the program
// (never the signal handler itself, which only writes to a pipe) run cleanUpBeforeExit() and
// end the process as the signal says. While a StopOnSignal lives, the first signal only asks
// the running work to stop: requested() turns true and fd() becomes readable (for an event
// loop), the work unwinds and the program ends normally; a second signal ends it at once, as
// CleanUpOnSignal does. The guards nest; the handlers that were set before the outermost one
// come back when it ends.

namespace ksw {

void cleanUpBeforeExit();

class CleanUpOnSignal {
public:
    CleanUpOnSignal();
    ~CleanUpOnSignal();
    CleanUpOnSignal(const CleanUpOnSignal&) = delete;
    CleanUpOnSignal& operator=(const CleanUpOnSignal&) = delete;
};

class StopOnSignal {
public:
    StopOnSignal();
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // A signal came since this guard was made.
    bool requested() const;
    // The signal's number, 0 before one came.
    int signalNumber() const;
    // Readable once a signal came (one byte per signal).
    int fd() const;
};

}  // namespace ksw
