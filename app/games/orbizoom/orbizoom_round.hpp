// The orbizoom round, `script/scene/game/orbizoom/game`: the ship slides between three
// lanes at the bottom of the screen while groups fall towards it; a bonus scores, an
// asteroid costs a life, the power-downs speed the fall up or halve the score, a shield
// makes asteroids harmless for a while. Lives instead of a clock; a lost round is continued
// by entering the scene again with the score.
#pragma once

#include "app/games/orbizoom/orbizoom_field.hpp"
#include "app/games/orbizoom/orbizoom_tuning.hpp"
#include "app/games/round/hit_sprite.hpp"
#include "app/games/round/round_scene.hpp"

#include "engine/audio.hpp"
#include "engine/image.hpp"
#include "engine/physics.hpp"
#include "engine/text.hpp"
#include "engine/timers.hpp"

#include <array>
#include <memory>
#include <vector>

namespace plinkora::orbizoom {

inline constexpr const char* kBonusSound = "sounds/orbizoom/bonusSound.wav";
inline constexpr const char* kBadSound = "sounds/orbizoom/badSound.wav";
inline constexpr const char* kCrashSound = "sounds/orbizoom/crashSound.wav";
inline constexpr const char* kPowerUpSound = "sounds/orbizoom/powerUp.wav";

class OrbizoomRound : public RoundScene {
  public:
    static constexpr float kBackgroundSpeed = 1.5f; // units per frame
    static constexpr int kBuiltInBackgrounds = 5;

    explicit OrbizoomRound(App& app);
    ~OrbizoomRound() override;

    void codeGame() override;

    // Starts play: the ramp and the shield offer at once, play after `iniTime`.
    void startGameOrbizoom();
    // A lane zone's touch.
    bool listenerTouchBackgrounds(Lane zone, const engine::TouchEvent& ev);
    // One frame of the background scroll.
    void moveUpBack();
    // The ship's death sequence from (x, y).
    void animDiePlayerFunction(float x, float y);

    const OrbizoomTuning& tuning() const { return tuning_; }
    const OrbizoomState& state() const { return state_; }
    OrbizoomState& state() { return state_; }
    OrbizoomField* field() { return field_.get(); }
    const engine::ImagePtr& ship() const { return ship_; }
    Lane shipLane() const { return shipLane_; }
    const std::vector<engine::ImagePtr>& backgrounds() const { return backgrounds_; }
    const std::array<engine::ImagePtr, 3>& laneZones() const { return zones_; }
    const engine::TextPtr& countdownText() const { return countdown_; }
    const engine::TextPtr& scoreText() const { return scoreText_; }
    const engine::TextPtr& livesText() const { return livesText_; }
    const HitSprite* explosion() const { return explosion_.get(); }
    engine::PhysicsWorld& world() { return world_; }

  protected:
    void onCreate() override;
    void buildBackground() override;
    void buildRound() override;
    void startStep() override;
    void onDestroy() override;
    bool countsAsLive() const override;
    void endRoundForResume() override;

  private:
    void count(const char* key);
    void buildLaneZones();
    void buildBackgrounds();
    void buildScorePanel();
    void buildShip();
    void makeField();
    void startCountdown();
    void beginPlay();
    void gameOver();
    void showScore();
    void showLives();
    void continueLives();

    OrbizoomTuning tuning_;
    OrbizoomState state_;
    engine::PhysicsWorld world_;
    std::unique_ptr<OrbizoomField> field_;
    std::unique_ptr<HitSprite> explosion_;

    engine::GroupPtr objects_;
    std::array<engine::ImagePtr, 3> zones_;
    std::vector<engine::ImagePtr> backgrounds_;
    engine::ImagePtr panel_, ship_;
    engine::TextPtr scoreText_, livesText_, countdown_;
    Lane shipLane_ = Lane::Center;
    bool builtInStrip_ = true; // every strip picture is one of the app's own
    engine::ListenerId shipContacts_, scroll_;
    std::array<engine::ListenerId, 3> zoneTouches_{};
    engine::TimerId countdownTimer_, playDelay_;
    engine::AudioHandle bonusSound_, badSound_, crashSound_, powerUpSound_;
};

} // namespace plinkora::orbizoom
