// Scoped registrations: whatever a scope registers (listeners, per-frame callbacks,
// timers, transitions, pending completions) is cancelled or dropped when it ends.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A weak view of a scope's life, cheap to copy into callbacks.
class ScopeToken {
  public:
    ScopeToken() = default;
    explicit ScopeToken(std::weak_ptr<const bool> alive) : alive_(std::move(alive)) {}
    bool alive() const { return !alive_.expired(); }

  private:
    std::weak_ptr<const bool> alive_;
};

class Scope {
  public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Runs every cancel action (latest first) and drops pending completions. Safe twice.
    void end();
    bool alive() const { return static_cast<bool>(alive_); }
    ScopeToken token() const { return ScopeToken(alive_); }

    // Registers an action run once when the scope ends (cancel a timer, detach a listener).
    void onEnd(std::function<void()> cancel);

    // The scope-bound completion handle: the returned callable does nothing once the
    // scope has ended, so a late completion never reaches a destroyed owner.
    template <class... Args> std::function<void(Args...)> bind(std::function<void(Args...)> fn) const {
        return [token = token(), fn = std::move(fn)](Args... args) {
            if (token.alive() && fn) fn(std::forward<Args>(args)...);
        };
    }

  private:
    std::shared_ptr<const bool> alive_;
    std::vector<std::function<void()>> cancels_;
};

} // namespace engine
