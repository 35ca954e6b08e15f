/*
 * Wraps an IPv4 socket descriptor in a move-only owner that closes it on destruction, with
 * datagram, stream and connect calls that retry when a signal interrupts them. Helpers build
 * addresses, switch blocking mode and set options; pollOne serves the single-socket waits and
 * connectWithin, while the span form of waitReadable polls many sockets in one call. Only release
 * hands the descriptor out without closing it.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ksw {

namespace {

sockaddr_in makeAddress(uint32_t addr, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    // addr is stored as given, already in network order; only the port is converted.
    sa.sin_addr.s_addr = addr;
    return sa;
}

int pollOne(int fd, short events, int timeoutMs) {
    if (fd < 0) return -1;
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return rc;
    // Error and hang-up count as ready too, so the caller's next call meets the error instead of
    // waiting again.
    return (p.revents & (events | POLLERR | POLLHUP)) ? 1 : 0;
}

bool setBlocking(int fd, bool blocking) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

bool setIntOption(int fd, int level, int name, int value) {
    return fd >= 0 && ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

}  // namespace

// The self-check keeps a self-move from closing the descriptor it would take over.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

Socket Socket::udp() { return Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }
Socket Socket::tcp() { return Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

int Socket::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void Socket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Socket::enableBroadcast() { return setIntOption(fd_, SOL_SOCKET, SO_BROADCAST, 1); }
bool Socket::setReuseAddress() { return setIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, 1); }
// When SO_RCVBUFFORCE is refused, SO_RCVBUF still sets a buffer up to the system's cap.
bool Socket::setReceiveBuffer(int bytes) {
    // SO_RCVBUFFORCE passes the system's cap when the process may (CAP_NET_ADMIN).
    return setIntOption(fd_, SOL_SOCKET, SO_RCVBUFFORCE, bytes) || setIntOption(fd_, SOL_SOCKET, SO_RCVBUF, bytes);
}

bool Socket::bind(uint32_t addr, uint16_t port) {
    sockaddr_in sa = makeAddress(addr, port);
    return fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

uint16_t Socket::localPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

bool Socket::sendTo(uint32_t addr, uint16_t port, std::span<const uint8_t> data) {
    if (fd_ < 0) return false;
    sockaddr_in sa = makeAddress(addr, port);
    ssize_t sent = ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL,
                            reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return sent == static_cast<ssize_t>(data.size());
}

long Socket::receiveFrom(std::span<uint8_t> buffer, uint32_t* sourceAddr, uint16_t* sourcePort,
                         bool wantFullLength) {
    if (fd_ < 0) return -1;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n;
    // With MSG_TRUNC the result is the datagram's full length, so a value above buffer.size()
    // marks a datagram cut short.
    do {
        n = ::recvfrom(fd_, buffer.data(), buffer.size(), wantFullLength ? MSG_TRUNC : 0,
                       reinterpret_cast<sockaddr*>(&sa), &len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    // The source is written only after a datagram was received.
    if (sourceAddr) *sourceAddr = sa.sin_addr.s_addr;
    if (sourcePort) *sourcePort = ntohs(sa.sin_port);
    return static_cast<long>(n);
}

bool Socket::connectWithin(uint32_t addr, uint16_t port, int timeoutMs) {
    if (fd_ < 0 || !setBlocking(fd_, false)) return false;
    sockaddr_in sa = makeAddress(addr, port);
    // A connect that completes at once returns 0 and skips the wait.
    int rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (rc != 0) {
        if (errno != EINPROGRESS) return false;
        if (pollOne(fd_, POLLOUT, timeoutMs) != 1) return false;
        int error = 0;
        socklen_t len = sizeof error;
        // pollOne also returns 1 on error, so SO_ERROR tells a completed connection from a failed
        // one.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return false;
    }
    return setBlocking(fd_, true);
}

long Socket::send(std::span<const uint8_t> data) {
    if (fd_ < 0) return -1;
    ssize_t n;
    // MSG_NOSIGNAL makes writing to a closed peer return -1 with EPIPE instead of raising SIGPIPE.
    do {
        n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long Socket::receive(std::span<uint8_t> buffer) {
    if (fd_ < 0) return -1;
    ssize_t n;
    do {
        n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

bool Socket::sendAll(std::span<const uint8_t> data) {
    while (!data.empty()) {
        long n = send(data);
        // A send of 0 bytes counts as failure, so the loop cannot spin.
        if (n <= 0) return false;
        data = data.subspan(static_cast<size_t>(n));
    }
    return true;
}

void Socket::shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

int waitReadable(const Socket& socket, int timeoutMs) { return pollOne(socket.fd(), POLLIN, timeoutMs); }
int waitWritable(const Socket& socket, int timeoutMs) { return pollOne(socket.fd(), POLLOUT, timeoutMs); }

std::vector<size_t> waitReadable(std::span<const Socket* const> sockets, int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<size_t> indexes;
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (sockets[i] && sockets[i]->valid()) {
            // indexes maps each poll entry back to its position in sockets, since invalid sockets
            // get no entry.
            fds.push_back({sockets[i]->fd(), POLLIN, 0});
            indexes.push_back(i);
        }
    }
    std::vector<size_t> ready;
    if (fds.empty()) {
        // With nothing to wait on it still sleeps for the time-out, so a caller's loop keeps its
        // pace; a zero or negative time-out returns at once.
        if (timeoutMs > 0) ::poll(nullptr, 0, timeoutMs);
        return ready;
    }
    int rc;
    do {
        rc = ::poll(fds.data(), fds.size(), timeoutMs);
    } while (rc < 0 && errno == EINTR);
    // Empty on time-out and on error alike.
    if (rc <= 0) return ready;
    for (size_t k = 0; k < fds.size(); ++k) {
        if (fds[k].revents & (POLLIN | POLLERR | POLLHUP)) ready.push_back(indexes[k]);
    }
    return ready;
}

}  // namespace ksw
