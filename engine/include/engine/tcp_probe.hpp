// A non-blocking TCP connect with a short time-out, advanced once per frame, that
// reports the local address of the connection and closes it (the device's address as
// the network sees it leave).
#pragma once

#include "engine/scope.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class TcpProbe {
  public:
    using Callback = std::function<void(const std::optional<std::string>& localAddress)>;

    TcpProbe();
    ~TcpProbe();
    TcpProbe(const TcpProbe&) = delete;
    TcpProbe& operator=(const TcpProbe&) = delete;

    // Connects to host:port (name resolution included) within timeoutMs. `done` runs
    // from a later poll() with the local address as text ("192.168.1.20"), or nothing
    // when no connection was made in time; it is dropped once `owner` has ended.
    void connect(std::string host, int port, long timeoutMs, const Scope& owner, Callback done);
    // Called once per frame by the loop; never blocks.
    void poll();
    std::size_t pending() const;
    // While offline every new probe fails on the next poll.
    void setOffline(bool offline) { offline_ = offline; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool offline_ = false;
};

// A loopback port that nothing listened on a moment ago (bound, then released); 0 when
// none could be had. For loopback listeners and for tests that need a refused port.
int freeLoopbackPort();

} // namespace engine
