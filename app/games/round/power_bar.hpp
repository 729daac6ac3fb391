// The power bar of the orbizoom and blipdash rounds: a thin bar under the score panel that
// shrinks towards its left edge while a power lasts. One bar at a time: starting a bar
// removes a running one, whose end then never runs.
#pragma once

#include "engine/engine.hpp"
#include "engine/scope.hpp"
#include "engine/shapes.hpp"
#include "engine/transitions.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace plinkora {

// Fractions of the content width (left edge, width) and height (centre, height); the same in
// both rounds, as is the colour (238, 53, 96).
struct PowerBarLook {
    float left = 0.08f, width = 0.85f;
    float centreY = 0.125f, height = 0.02f;
    engine::Color color{0.93333333f, 0.20784314f, 0.37647059f, 1};
};

class PowerBar {
  public:
    // The bar goes into `parent` (on top of it when it starts); its shrinking belongs to `owner`.
    PowerBar(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, PowerBarLook look = {});
    ~PowerBar();
    PowerBar(const PowerBar&) = delete;
    PowerBar& operator=(const PowerBar&) = delete;

    // A full bar that shrinks to nothing over `durationMs`; then it is removed and `onEnd` runs.
    void start(std::int64_t durationMs, std::function<void()> onEnd);
    // Removes a running bar; its end does not run.
    void cancel();
    bool running() const { return bar_ != nullptr; }
    const std::shared_ptr<engine::RectShape>& bar() const { return bar_; }

  private:
    engine::Engine& engine_;
    engine::Group& parent_;
    engine::Scope& owner_;
    PowerBarLook look_;
    std::shared_ptr<engine::RectShape> bar_;
    engine::TransitionId shrink_;
    std::uint64_t generation_ = 0; // tells a bar's end from a later bar's
};

} // namespace plinkora
