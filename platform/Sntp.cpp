/*
 * Asks a time server for the time with one 48-byte UDP request and turns the transmit timestamp of
 * the reply into Unix milliseconds, moved forward by half the round trip. Each step that fails
 * puts its reason in `problem` and returns at once, leaving `unixMs` empty. The browser build has
 * only the failing answer.
 */
#include "platform/Sntp.h"

#ifdef __EMSCRIPTEN__

namespace cc {

// A page can send no UDP: the browser build never reaches a time server (the trusted clock
// counts from its own checkpoints instead).
SntpAnswer QuerySntp(const std::string& hostAndPort, int /*timeoutMs*/) {
    SntpAnswer a;
    a.problem = "no time server in the browser (" + hostAndPort + " not asked)";
    return a;
}

}  // namespace cc

#else

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace cc {

namespace {

// Seconds from 1900-01-01 (the protocol's era) to 1970-01-01.
constexpr std::int64_t kEraOffset = 2208988800LL;

// Monotonic, so that setting the wall clock between send and receive cannot distort the round
// trip.
std::int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::uint32_t ReadBe32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

SntpAnswer QuerySntp(const std::string& hostAndPort, int timeoutMs) {
    SntpAnswer a;
    std::string host = hostAndPort, port = "123";
    // Only a single colon splits off a port. With two or more, as in a bare IPv6 address, the
    // whole text is the host and the port stays 123.
    if (auto colon = hostAndPort.rfind(':');
        colon != std::string::npos && hostAndPort.find(':') == colon) {
        host = hostAndPort.substr(0, colon);
        port = hostAndPort.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0 || !found) {
        a.problem = "cannot resolve " + hostAndPort + ": " + gai_strerror(rc);
        return a;
    }
    // Connecting a UDP socket sends nothing; it fixes the peer, so `send` needs no address and
    // `recv` takes datagrams from that peer alone. `Socket` closes the descriptor on every return
    // below.
    Socket s;
    s.fd = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (s.fd < 0 || connect(s.fd, found->ai_addr, found->ai_addrlen) != 0) {
        freeaddrinfo(found);
        a.problem = "cannot reach " + hostAndPort + ": " + std::strerror(errno);
        return a;
    }
    freeaddrinfo(found);
    std::array<unsigned char, 48> packet{};
    packet[0] = 0x23;  // leap 0, version 4, mode 3 (client)
    const std::int64_t sent = MonotonicMs();
    if (send(s.fd, packet.data(), packet.size(), 0) != static_cast<ssize_t>(packet.size())) {
        a.problem = "cannot send to " + hostAndPort + ": " + std::strerror(errno);
        return a;
    }
    pollfd p{s.fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) {
        a.problem = "no answer from " + hostAndPort;
        return a;
    }
    std::array<unsigned char, 68> reply{};
    const ssize_t n = recv(s.fd, reply.data(), reply.size(), 0);
    const std::int64_t roundTrip = MonotonicMs() - sent;
    // A reply under 48 bytes leaves both at 0 and fails the check before its timestamp is read.
    const int mode = n >= 48 ? reply[0] & 7 : 0;
    const int stratum = n >= 48 ? reply[1] : 0;
    if (n < 48 || mode != 4 || stratum == 0 || stratum > 15) {
        a.problem = "a bad answer from " + hostAndPort;
        return a;
    }
    // The transmit timestamp: seconds and a 32-bit fraction since 1900.
    std::int64_t secs = ReadBe32(&reply[40]);
    // The 32-bit seconds wrap: 0 becomes 4294967296, which less the offset is Unix second
    // 2085978496.
    if (secs < 0x80000000LL) secs += 0x100000000LL;  // the era that starts in 2036
    const std::int64_t frac = ReadBe32(&reply[44]);
    if (secs == 0) {
        a.problem = "a bad answer from " + hostAndPort;
        return a;
    }
    // The fraction counts 1/2^32 of a second: 0x80000000 gives 500 ms.
    a.unixMs = (secs - kEraOffset) * 1000 + ((frac * 1000) >> 32) + roundTrip / 2;
    return a;
}

}  // namespace cc

#endif  // __EMSCRIPTEN__
