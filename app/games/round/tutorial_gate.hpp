// The tutorial gate: each time a round is entered, until the player has ticked its checkbox
// for the campaign (or built-in game), one or two instruction pages over a dark veil, with
// the checkbox and a next button that closes them. The gate draws no text.
#pragma once

#include "app/games/round/round_rules.hpp"

#include "engine/group.hpp"
#include "engine/image.hpp"
#include "engine/scenes.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/switch.hpp"

#include <functional>
#include <string>
#include <vector>

namespace plinkora {

class App;
struct SharedState;
class FileStore;

inline constexpr const char* kTutorialCheckboxId = "Checkbox";
inline constexpr const char* kTutorialNextId = "connect";
inline constexpr const char* kTutorialCheckboxSheet = "images/blipdash/scene/3_game/btn_mostrar@2x.png";

struct TutorialPage {
    std::string picture;
    engine::ImageBase base = engine::ImageBase::resource;
    float width = 0, height = 0, x = 0, y = 0;
    bool hiddenAtFirst = false;
    int fadeInMs = 0;  // the page fades in when the step before it has faded out
    int fadeOutMs = 0; // at the press of next that leaves it
};

struct TutorialLook {
    float veilAlpha = 0.9f;
    std::vector<TutorialPage> pages;
    std::string nextNormal, nextPressed;
};

// The look of a game's gate: veil, pages (the campaign's pictures by the game's rule, each
// falling back to the built-in one when missing) and the next-button pair.
TutorialLook tutorialLook(GameKind game, const SharedState& state, engine::Engine& engine);
// True when the campaign's tutorial document holds exactly "true".
bool tutorialTicked(const FileStore& files, const std::string& campaignID);

class TutorialGate {
  public:
    // Everything the gate draws goes into `owner`'s view and its fades into its scope.
    TutorialGate(App& app, engine::Scene& owner, GameKind game);

    // Skips (calls `then` at once) when the document says "true", else shows the pages and
    // calls `then` once the last page has faded out and the gate is taken down.
    void run(std::function<void()> then);
    // The tutorial is up (the munchora board ignores taps meanwhile).
    bool showing() const { return showing_; }
    // 0 before the first press of next, 1 after it.
    int pageStep() const { return step_; }

  private:
    void onCheckbox(engine::Switch& sw);
    void onNext();
    void fadeOut(int page);
    void close();

    App& app_;
    engine::Scene& owner_;
    GameKind game_;
    TutorialLook look_;
    std::function<void()> then_;
    engine::GroupPtr layer_;
    engine::DisplayPtr veil_;
    std::vector<engine::ImagePtr> pages_;
    engine::SwitchPtr checkbox_;
    engine::ButtonPtr next_;
    bool showing_ = false;
    bool fading_ = false;
    int step_ = 0;
};

} // namespace plinkora
