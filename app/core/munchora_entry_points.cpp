// The munchora entry points.
#include "app/core/munchora_entry_points.hpp"

namespace plinkora {

// Forwards each call to the round's function only while the token taken from that round's scope is
// alive and the function is set. A new attach replaces token, owner and functions together; detach
// clears all three.
void MunchoraEntryPoints::attach(const engine::Scope& round, Calls calls) {
    token_ = round.token();
    owner_ = &round;
    calls_ = std::move(calls);
}

void MunchoraEntryPoints::detach() {
    token_ = engine::ScopeToken();
    owner_ = nullptr;
    calls_ = Calls();
}

void MunchoraEntryPoints::endTime() {
    if (!attached() || !calls_.endTime) return;
    auto call = calls_.endTime; // the call may detach (the round removes itself)
    call();
}

void MunchoraEntryPoints::gotoGameOver() {
    if (!attached() || !calls_.gotoGameOver) return;
    auto call = calls_.gotoGameOver;
    call();
}

bool MunchoraEntryPoints::onObjectTouch(const engine::TouchEvent& ev) {
    if (!attached() || !calls_.onObjectTouch) return false;
    // Copied as in endTime, so a detach during the touch cannot destroy the running function.
    auto call = calls_.onObjectTouch;
    return call(ev);
}

} // namespace plinkora
