// The blipdash round and its practice round: the player holds a finger down and drags a dot
// through a rain of blue dots, enemies and power-ups; lifting the finger or touching an
// enemy loses. One scene class plays both; the practice round's differences are one row of
// the variant table, and nothing else differs.
#pragma once

#include "app/games/blipdash/drop_field.hpp"
#include "app/games/blipdash/instruction_layer.hpp"
#include "app/games/round/hit_sprite.hpp"
#include "app/games/round/round_scene.hpp"

#include "engine/group.hpp"
#include "engine/physics.hpp"

#include <memory>
#include <string>

namespace plinkora::blipdash {

inline constexpr const char* kDieSound = "sounds/blipdash/die.mp3";
inline constexpr float kPlayerSize = 0.075f;           // of W, square
inline constexpr float kStartX = 0.5f, kStartY = 0.9f; // of W and of H

// What the practice round does otherwise than the blipdash round.
struct Variant {
    bool backdropEffects;          // the campaign's backdrop and its effects (the gate is the frame's)
    bool brandPlusOnlyDuringPower; // the campaign's blue dot only while a shield or flash runs
    bool brandPowerUps;            // the campaign's power-ups, by their brand image flags
    bool brandNoticeColour;        // the notice in the campaign's "UIThirdColor"
    InstructionShadow shadow;      // the instruction text's shadow
    const char* endOverlay;        // null: the game-over chooser
    bool continues;                // codeGame (the frame never restarts the practice round)
};
const Variant& variantOf(GameKind kind); // blipdash or practice

// The pictures of a round by the shared state and its variant: the campaign's when a
// sponsored campaign is current with all its pictures, each falling back to its built-in one.
struct BlipdashLook {
    Picture player, hudBar, explosion, background;
    DropLook drops;
};
struct BrandPowerFlags {
    bool shield = false, flash = false, half = false;
};
BlipdashLook blipdashLook(App& app, GameKind kind, const BrandPowerFlags& flags);

class BlipdashRound : public RoundScene {
  public:
    explicit BlipdashRound(App& app, GameKind kind = GameKind::blipdash);

    void codeGame() override;
    // Ends the round: the finger was lifted, or an enemy touched the player without a shield.
    void endGame();

    // For tests and the bench.
    DropField& field() { return *field_; }
    engine::PhysicsWorld& world() { return world_; }
    const engine::DisplayPtr& player() const { return player_; }
    bool started() const { return started_; }
    bool dragging() const { return dragging_; }
    bool touchedOnce() const { return touchedOnce_; }
    bool takesTouches() const { return touchesOn_; }
    const std::string& startDate() const { return startDate_; }
    const std::string& endDate() const { return endDate_; }
    const BrandPowerFlags& brandPowerFlags() const { return brandFlags_; }
    InstructionLayer* instructions() { return instructions_.get(); }
    const engine::TextPtr& scoreNumber() const { return hudScore_; }
    const engine::TextPtr& dotsNumber() const { return hudDots_; }
    const engine::TextPtr& enemiesNumber() const { return hudEnemies_; }

  protected:
    void onCreate() override;
    void buildBackground() override;
    void buildRound() override;
    void startStep() override;
    void onDestroy() override;
    void endRoundForResume() override;

  private:
    bool onTouch(const engine::TouchEvent& ev);
    void placePlayer();
    // What ending the round and the resume-loss rule share: die sound, no more dots, the
    // explosion where the player was, no more touches, the player gone.
    void explodePlayer();
    void afterExplosion();
    void setGameValues();
    std::string now() const;

    const Variant& variant_;
    engine::PhysicsWorld world_;
    BrandPowerFlags brandFlags_;
    BlipdashLook look_;
    std::unique_ptr<DropField> field_;
    std::unique_ptr<InstructionLayer> instructions_;
    engine::AudioHandle die_;
    std::unique_ptr<HitSprite> explosion_;
    engine::DisplayPtr touchArea_, player_;
    engine::GroupPtr dropLayer_; // above the player, under the HUD
    engine::TextPtr hudDots_, hudEnemies_, hudScore_;
    bool started_ = false;
    bool touchedOnce_ = false;
    bool dragging_ = false;
    bool touchesOn_ = false;
    int touchId_ = 0;
    float offsetX_ = 0, offsetY_ = 0;
    std::string startDate_, endDate_;
};

} // namespace plinkora::blipdash
