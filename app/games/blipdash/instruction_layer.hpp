// The blipdash instruction layer: a hand holding a finger on the screen that sweeps across
// the lower half, over the text "No despegues el dedo o perderás :(" and its shadow. It
// fades out at the round's first touch-down and is not shown again after a continue.
#pragma once

#include "engine/engine.hpp"
#include "engine/image.hpp"
#include "engine/scope.hpp"
#include "engine/text.hpp"
#include "engine/transitions.hpp"

#include <string>
#include <vector>

namespace plinkora::blipdash {

inline constexpr const char* kInstructionText = "No despegues el dedo o perderás :(";
inline constexpr const char* kHandSheet = "images/blipdash/anim_objects/manita.png";
inline constexpr int kHandLegMs = 1500;
inline constexpr int kInstructionFadeMs = 800;

// How the text's shadow is drawn: the round's lies under it at the same point, a little
// larger and translucent; the practice round's is a black copy a little lower right.
struct InstructionShadow {
    float size = 17.25f;
    float alpha = 0.7f;
    float dx = 0, dy = 0; // of W and of H
};

class InstructionLayer {
  public:
    InstructionLayer(engine::Engine& engine, engine::Group& parent, engine::Scope& owner)
        : engine_(engine), parent_(parent), owner_(owner) {}

    void show(const std::string& font, const InstructionShadow& shadow);
    // Fades the hand, the text and its shadow out over 800 ms, then removes them; stops the
    // hand's moves. Nothing once the layer has gone.
    void remove();
    bool shown() const { return shown_; }
    const engine::SpritePtr& hand() const { return hand_; }
    const engine::TextPtr& text() const { return text_; }
    const engine::TextPtr& shadow() const { return shadow_; }

  private:
    // Places a new hand at the first point and starts its loop of four legs.
    void listenerInit();
    void leg(int n);

    engine::Engine& engine_;
    engine::Group& parent_;
    engine::Scope& owner_;
    engine::SheetPtr sheet_;
    engine::SpritePtr hand_;
    engine::TextPtr text_, shadow_;
    engine::TransitionId move_;
    bool shown_ = false;
};

} // namespace plinkora::blipdash
