#pragma once
// The switches' command channel: a listening TCP socket on port 4000 per device, one thread
// that accepts on all of them, and one thread per connection that reads requests, lets the
// device's SwitchSession answer them and sends the answers with the device's faults.
//
// Every wait of these threads also watches the simulator's wake descriptor, so stop() ends
// them promptly, whatever a connection was doing.

#include <atomic>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "sim/device_state.h"

namespace ksw {

class CommandServer {
public:
    CommandServer() = default;
    ~CommandServer() { stop(); }
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Makes a fresh TCP socket listen on port 4000 of addr; false when it cannot.
    static bool listenOn(Socket& socket, uint32_t addr);
    // Serves a device's connections on its listening socket (which the server keeps).
    void addDevice(SimSharedDevice& device, Socket listener);

    // Starts the accepting thread; it and every connection end once wakeFd becomes readable.
    bool start(int wakeFd);
    // Joins every thread; call after the wake descriptor was signalled.
    void stop();

private:
    struct Listener {
        SimSharedDevice* device;
        Socket socket;
    };
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void acceptLoop();
    void acceptOne(Listener& listener);
    void reapFinished();

    std::vector<Listener> listeners_;
    std::list<std::unique_ptr<Connection>> connections_;  // touched by the accepting thread only
    std::thread acceptor_;
    int wakeFd_ = -1;
};

// Serves one accepted connection until the peer closes, the device drops it or wakeFd
// becomes readable.
void serveCommandConnection(SimSharedDevice& device, Socket socket, int wakeFd);

}  // namespace ksw
