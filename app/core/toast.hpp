// The toast notice: a short text in a white box near the bottom of the screen that fades in,
// and out again after its time, on the layer above every scene.
#pragma once

#include "engine/group.hpp"

#include <string>

namespace engine {
class Engine;
class Scope;
} // namespace engine

namespace plinkora {

// Shows a notice and returns it. It fades in over 250 ms; durationMs after the call it
// fades out over 250 ms and is removed. Notices do not queue: a later one is drawn over
// an earlier one, each with its own timing. A notice belongs to no scene: its fades are
// the owner's (the App's scope), and the owner's end stops them.
engine::GroupPtr newToast(engine::Engine& engine, engine::Scope& owner, std::string text, int durationMs);
// Fades the notice out over 250 ms and removes it.
void destroyToast(engine::Engine& engine, engine::Scope& owner, const engine::GroupPtr& notice);

} // namespace plinkora
