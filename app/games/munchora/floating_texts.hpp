// The floating texts of the munchora round: short coloured feedback at a tap that jumps,
// settles and rises while it fades, and the shadowed round title. One for the app run; the
// round hands it its view (and the scope its motions belong to) each time it is shown.
#pragma once

#include "engine/group.hpp"
#include "engine/scope.hpp"
#include "engine/text.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
} // namespace engine

namespace plinkora::munchora {

class FloatingTexts {
  public:
    static constexpr const char* kFont = "bemio italic";
    // The three motion phases of a feedback text, 600 ms in all.
    static constexpr int kSettleMs = 150;
    static constexpr int kDipMs = 250;
    static constexpr int kRiseMs = 200;
    static constexpr int kTitleFadeMs = 300;

    explicit FloatingTexts(engine::Engine& engine) : engine_(engine) {}

    void setGroup(const engine::GroupPtr& group, engine::Scope& owner);
    engine::GroupPtr getGroup() const { return group_.lock(); }

    // White at (x, y) over a black copy at (x + 4, y + 4).
    void newTitle(const std::string& text, float x, float y, float fontSize);
    // Fades the title and its copy out over 300 ms, then removes both.
    void deleteTitle();
    // One feedback text: to `settleY`, 10 below it, then up by `rise` while fading; then gone.
    // Colour names "red", "green" and "yell"; anything else is white.
    void newText(const std::string& text, float x, float y, float settleY, float fontSize, float rise,
                 std::string_view colour = {});

    // The feedback texts still running, oldest first.
    std::vector<std::shared_ptr<engine::Text>> running() const;

  private:
    engine::Engine& engine_;
    std::weak_ptr<engine::Group> group_;
    engine::Scope* owner() const; // the round's scope while it lives

    engine::Scope* owner_ = nullptr;
    engine::ScopeToken ownerToken_;
    std::weak_ptr<engine::Text> title_, titleShadow_;
    std::vector<std::weak_ptr<engine::Text>> text_;
};

} // namespace plinkora::munchora
