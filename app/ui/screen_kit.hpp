// Small pieces the screens share: the Android back-key rule and the busy veil with its
// spinner that a screen shows while it waits.
#pragma once

#include "engine/engine.hpp"
#include "engine/scope.hpp"
#include "engine/shapes.hpp"
#include "engine/widgets/spinner.hpp"

#include <memory>

namespace plinkora {

// The back key named "back" in its "up" phase.
bool isBackRelease(const engine::PlatformEvent& ev);

// A whole-screen veil in the dark blue of the entry screens with a spinner in the middle,
// hidden until shown. Built into the screen's view, so it goes with the screen.
class BusyVeil {
  public:
    struct Look {
        float alpha = 0.85f;       // the veil's opacity while shown
        bool takesTouches = false; // true: nothing beneath reacts while it shows
    };
    BusyVeil(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, Look look);

    void show();
    void hide();
    bool shown() const { return veil_->visible(); }

  private:
    std::shared_ptr<engine::RectShape> veil_;
    engine::SpinnerPtr spinner_;
    float alpha_;
};

} // namespace plinkora
