// The entry points by which the munchora round, its round clock, its board and the time's-up
// banner reach each other: held by the App, set by the munchora round when it is created and
// cleared when it is destroyed, so a call with no round up does nothing.
#pragma once

#include "engine/display_object.hpp"
#include "engine/scope.hpp"

#include <functional>

namespace plinkora {

class MunchoraEntryPoints {
  public:
    struct Calls {
        std::function<void()> endTime;      // the round clock's end: "End Time", then the banner
        std::function<void()> gotoGameOver; // the banner's end: the game-over chooser
        std::function<bool(const engine::TouchEvent&)> onObjectTouch; // a board object's touch
    };

    // Set by the round at create with its own scope: once that scope ends no call gets through,
    // even before detach() runs.
    void attach(const engine::Scope& round, Calls calls);
    void detach();
    bool attached() const { return token_.alive(); }
    // Attached by the round of this scope (a later round's attach is not undone by an older one).
    bool attachedTo(const engine::Scope& round) const { return attached() && owner_ == &round; }

    void endTime();
    void gotoGameOver();
    // True (the touch is taken) while a round is up; false with none.
    bool onObjectTouch(const engine::TouchEvent& ev);

  private:
    engine::ScopeToken token_;
    const engine::Scope* owner_ = nullptr;
    Calls calls_;
};

} // namespace plinkora
