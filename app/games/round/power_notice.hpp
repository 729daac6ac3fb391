// The power notice of the orbizoom and blipdash rounds: a word that pops up over the field
// when a power is taken (grows from nothing to 1.8, shrinks to 0.7, settles at 1, fades
// out, each step 400 ms). One notice at a time: a new one removes the running one, whatever
// step it is in, and plays its own steps in full.
#pragma once

#include "engine/engine.hpp"
#include "engine/scope.hpp"
#include "engine/text.hpp"
#include "engine/transitions.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace plinkora {

struct PowerNoticeLook {
    std::string font;
    float size = 24;
    float x = 0.5f, y = 0.3f;          // fractions of the content width and height
    std::optional<engine::Paint> fill; // none: the default text colour
    std::int64_t stepMs = 400;
};

class PowerNotice {
  public:
    static constexpr float kGrowScale = 1.8f, kShrinkScale = 0.7f;

    // The notice goes into `parent` (on top of it when shown); its steps belong to `owner`.
    PowerNotice(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, PowerNoticeLook look);
    ~PowerNotice();
    PowerNotice(const PowerNotice&) = delete;
    PowerNotice& operator=(const PowerNotice&) = delete;

    void show(const std::string& text);
    // Removes a running notice.
    void cancel();
    bool showing() const { return text_ != nullptr; }
    const engine::TextPtr& text() const { return text_; }
    // 0 to 3 while showing: grow, shrink, settle, fade.
    int step() const { return step_; }

  private:
    void runStep(int step, std::uint64_t mine);

    engine::Engine& engine_;
    engine::Group& parent_;
    engine::Scope& owner_;
    PowerNoticeLook look_;
    engine::TextPtr text_;
    engine::TransitionId running_;
    std::uint64_t generation_ = 0;
    int step_ = 0;
};

} // namespace plinkora
