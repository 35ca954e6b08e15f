/*
 * Accepts command connections for simulated devices on port 4000 and serves each connection on its
 * own thread. Listeners are prepared with listenOn and registered with addDevice before start.
 * start then runs acceptLoop on a thread that polls the wake descriptor and every listener,
 * accepts each pending client and reaps finished connection threads. acceptLoop returns only when
 * the wake descriptor is readable or poll fails, so stop blocks until one of these happens.
 */
#include "sim/command_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace ksw {

namespace {

constexpr int kBacklog = 64;
constexpr uint16_t kCommandPort = 4000;

}  // namespace

bool CommandServer::listenOn(Socket& s, uint32_t addr) {
    // The listener is made non-blocking so that acceptOne can loop until accept4 fails instead of
    // blocking the acceptor thread.
    return s.valid() && s.setReuseAddress() && s.bind(addr, kCommandPort) && ::listen(s.fd(), kBacklog) == 0 &&
           ::fcntl(s.fd(), F_SETFL, ::fcntl(s.fd(), F_GETFL, 0) | O_NONBLOCK) == 0;
}

void CommandServer::addDevice(SimSharedDevice& device, Socket listener) {
    listeners_.push_back({&device, std::move(listener)});
}

bool CommandServer::start(int wakeFd) {
    wakeFd_ = wakeFd;
    try {
        acceptor_ = std::thread([this] { acceptLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CommandServer::stop() {
    if (acceptor_.joinable()) acceptor_.join();
    // The acceptor is joined first, so acceptLoop no longer changes connections_ while it is
    // walked here.
    for (auto& c : connections_) c->thread.join();
    connections_.clear();
}

void CommandServer::acceptLoop() {
    // Slot 0 is the wake descriptor and slot i is listeners_[i-1]; listeners added after the loop
    // starts are not watched.
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    for (const Listener& l : listeners_) fds.push_back({l.socket.fd(), POLLIN, 0});
    for (;;) {
        // The one-second timeout lets finished connections be reaped even when no new client
        // arrives.
        int rc = ::poll(fds.data(), fds.size(), 1000);
        if (rc < 0 && errno != EINTR) return;
        if (rc > 0 && fds[0].revents) return;  // stop
        for (size_t i = 1; rc > 0 && i < fds.size(); ++i) {
            if (fds[i].revents) acceptOne(listeners_[i - 1]);
        }
        reapFinished();
    }
}

void CommandServer::acceptOne(Listener& listener) {
    for (;;) {
        int fd = ::accept4(listener.socket.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;  // drained (the listener does not block)
        auto connection = std::make_unique<Connection>();
        Connection* c = connection.get();
        try {
            c->thread = std::thread([c, device = listener.device, fd, wake = wakeFd_] {
                serveCommandConnection(*device, Socket(fd), wake);
                // The connection thread sets done, and reapFinished on the acceptor thread reads
                // it.
                c->done = true;
            });
        } catch (const std::system_error&) {
            Socket dropped(fd);
            continue;
        }
        connections_.push_back(std::move(connection));
    }
}

void CommandServer::reapFinished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ksw
