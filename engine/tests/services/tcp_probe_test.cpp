// The TCP probe: the local address of a loopback connection, failures as absence, and
// a connection closed as soon as the address is read.
#include "engine/tcp_probe.hpp"

#include "test_servers.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Scope;
using engine::TcpProbe;

// Two fields are needed because an empty address is a valid outcome: done tells a callback that
// reported failure from one that has not run yet.
struct Result {
    bool done = false;
    std::optional<std::string> address;
};

TEST(TcpProbe, ReportsTheLocalAddressAndClosesTheConnection) {
    // A listener that tells whether the probe hung up (EOF) rather than lingering.
    const int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address still has port 0 here, which lets the system choose a free port; getsockname
    // below then fills in the real one.
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(lfd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    // Stays at -1 if nobody connects, becomes 1 when the peer closes, and 0 when the wait runs out
    // or the read gives something other than end of stream.
    std::atomic<int> closedByPeer{-1};
    std::thread server([&] {
        // Both waits end after ten seconds, so the join below returns even if the probe does not
        // connect or does not hang up.
        pollfd p{lfd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return;
        const int c = ::accept(lfd, nullptr, nullptr);
        pollfd q{c, POLLIN, 0};
        char b = 0;
        // The conditional covers the whole "and" expression: recv is called only once poll reports
        // the socket readable, and its result of 0 means the peer closed the connection.
        closedByPeer = ::poll(&q, 1, 10000) > 0 && ::recv(c, &b, 1, 0) == 0 ? 1 : 0;
        ::close(c);
    });

    TcpProbe probe;
    Scope scope;
    Result r;
    probe.connect("127.0.0.1", port, 2000, scope, [&](const std::optional<std::string>& addr) {
        r.done = true;
        r.address = addr;
    });
    EXPECT_FALSE(r.done); // never from inside connect()
    // The callback arrives through polling on this thread, so r needs no lock.
    plktest::pollUntil(probe, [&] { return r.done; });
    // The join comes before closedByPeer is read, so the server has stored its final verdict, and
    // before lfd is closed under its poll.
    server.join();
    ::close(lfd);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.address, "127.0.0.1");
    EXPECT_EQ(closedByPeer.load(), 1);
    EXPECT_EQ(probe.pending(), 0u);
}

// All the attempts run on one probe at the same time, and every kind of failure has to end the
// same way: one call back with an empty address.
TEST(TcpProbe, NoConnectionMeansNoAddress) {
    struct Case {
        const char* what;
        std::string host;
        int port;
        long timeoutMs;
    };
    const std::vector<Case> cases = {
        {"refused port", "127.0.0.1", plktest::closedPort(), 2000},
        {"unreachable host within the time limit", "192.0.2.1", 80, 300},
        {"no host", "", 80, 300},
        {"port out of range", "127.0.0.1", 70000, 300},
        {"host that is not a name", "exa mple/x@y", 80, 300},
    };
    TcpProbe probe;
    Scope scope;
    std::vector<Result> got(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The callback runs after the loop has moved on, so i is captured by value. The vector has
        // its full size beforehand and is shared by reference.
        probe.connect(cases[i].host, cases[i].port, cases[i].timeoutMs, scope,
                      [&got, i](const std::optional<std::string>& addr) {
                          got[i].done = true;
                          got[i].address = addr;
                      });
    }
    plktest::pollUntil(probe,
                       [&] { return std::all_of(got.begin(), got.end(), [](const Result& x) { return x.done; }); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(got[i].done) << cases[i].what;
        EXPECT_EQ(got[i].address, std::nullopt) << cases[i].what;
    }
}

// Both halves use a listener that would accept, so a missing address or callback cannot be blamed
// on a refused connection.
TEST(TcpProbe, OfflineAndEndedOwners) {
    plktest::RawServer raw([](int, const std::string&) {});
    TcpProbe probe;
    Result offline;
    Scope scope;
    probe.setOffline(true);
    probe.connect("127.0.0.1", raw.port(), 2000, scope, [&](const std::optional<std::string>& addr) {
        offline.done = true;
        offline.address = addr;
    });
    EXPECT_FALSE(offline.done);
    // The offline answer also waits for a poll, and a single one is enough.
    probe.poll();
    EXPECT_TRUE(offline.done);
    EXPECT_EQ(offline.address, std::nullopt);

    probe.setOffline(false);
    int calls = 0;
    {
        Scope gone;
        // The scope ends right after this call and before any poll. The attempt still has to leave
        // the pending count, but its callback, tied to the dead scope, must not run.
        probe.connect("127.0.0.1", raw.port(), 2000, gone, [&](const std::optional<std::string>&) { ++calls; });
    }
    plktest::pollUntil(probe, [&] { return probe.pending() == 0; });
    EXPECT_EQ(calls, 0);
}

} // namespace
