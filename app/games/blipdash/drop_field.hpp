// The drop field of the blipdash round: the dot and enemy timers with the odds table, the
// physics everything falls and piles up under, the counting line with its two counters, the
// cash-in that multiplies them into the score, the shield, flash and half power-ups with the
// power bar and power notice. The round scene owns one for as long as it exists (across
// continues) and drives it; the player, the HUD numbers and the view are the round's.
#pragma once

#include "app/games/blipdash/odds_table.hpp"
#include "app/games/round/power_bar.hpp"
#include "app/games/round/power_notice.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/scenes.hpp"
#include "engine/text.hpp"
#include "engine/timers.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plinkora {
class App;
}

namespace plinkora::blipdash {

// The power state as the round keeps it: 0 none, 125 shield, 36 flash, 80 half (half holds
// only while its pickup is handled).
enum class Power { none = 0, flash = 36, half = 80, shield = 125 };

// Gravity in the engine's metres per second squared at its 30 units per metre. At these
// values a dot spawned at -0.5 H of a 568-unit screen reaches the counting line (0.3 H)
// after about 2.2 s and rests on the floor after about 3 s; during a flash after about 1.8 s
// and 2.4 s: the round's pace, which the odds table and the 2000 ms dot timer assume.
inline constexpr float kGravity = 6.0f;
inline constexpr float kFlashGravity = 9.8f;

inline constexpr int kDotPeriodMs = 2000;
inline constexpr int kEnemyPeriodMs = 1000;
inline constexpr int kEnemiesPerTick = 4;
inline constexpr int kEnemyStopDelayMs = 250;
inline constexpr int kShrinkMs = 250;
inline constexpr int kPowerBarMs = 4890;
inline constexpr float kCountingLine = 0.3f; // of H

// Sizes and bodies, in fractions of the content width.
inline constexpr float kDropSize = 0.15f;
inline constexpr float kDropRadius = 0.074f;
inline constexpr float kPlayerRadius = 0.035f;

// Collision filters: falling objects touch the player, the floor, the walls and each other;
// the player and the floor and walls touch falling objects only.
inline constexpr std::uint16_t kDropCategory = 2, kDropMask = 3;
inline constexpr std::uint16_t kPlayerCategory = 1, kPlayerMask = 2;
inline constexpr std::uint16_t kWallCategory = 1, kWallMask = 6;

inline constexpr const char* kShieldNotice = "¡ERES INVENCIBLE!";
inline constexpr const char* kFlashNotice = "¡CORRE POR TU VIDA!";
inline constexpr const char* kHalfNotice = "¡A LA MITAD!";
inline constexpr const char* kGoodSound = "sounds/blipdash/good.mp3";

// Where each falling object's picture comes from; the round decides by its variant.
struct DropLook {
    Picture plus;            // blue dots
    Picture plusDuringPower; // blue dots spawned while a shield or flash runs
    Picture enemyFirst, enemySecond;
    Picture shield, half, flash;
    std::string noticeFont;
    std::optional<engine::Paint> noticeFill; // none: the default text colour
};

// What the round reads at game over for its analytics values.
struct DropTallies {
    int dotsSpawned = 0;
    int enemiesSpawned = 0;
    std::vector<std::string> cashInDates; // numbered from 0
};

// Where an object stands when the player's path meets it; used by the swept check.
bool segmentMeetsCircle(float x0, float y0, float x1, float y1, float cx, float cy, float r);

class DropField {
  public:
    struct Drop {
        DropKind kind = DropKind::plus;
        int id = 0;
        bool counted = false;
        bool shrinking = false;
        engine::DisplayPtr object;
    };
    struct Hud {
        engine::TextPtr dots, enemies, score;
    };

    // The falling objects go into `dropLayer` (null: the owner's view), so the round can keep
    // its HUD drawn above them.
    DropField(App& app, engine::Scene& owner, engine::PhysicsWorld& world, DropLook look, Hud hud,
              engine::Group* dropLayer = nullptr);
    DropField(const DropField&) = delete;
    DropField& operator=(const DropField&) = delete;

    void buildFloorAndWalls();
    void removeFloorAndWalls();
    void setCounting(bool on) { countingOn_ = on; }
    bool countingOn() const { return countingOn_; }
    // Contacts of `player` with falling objects run the rules while on; an enemy without a
    // shield calls `endGame`.
    void collisionsOn(engine::DisplayPtr player, std::function<void()> endGame);
    void collisionsOff();
    bool collisionsActive() const { return collisionsOn_; }

    // The dot timer every 2000 ms and the enemy timer every 1000 ms, first one period on.
    void startTimers();
    // The dot timer stops at once, the enemy timer 250 ms later, so one more batch of
    // enemies can still come.
    void stopDotTimer();
    void stopEnemyTimerLater();
    bool dotTimerRunning() const;
    bool enemyTimerRunning() const;
    // Every falling object at once, without the shrink (a continue, the scene's end).
    void removeAll();

    // One tick of each timer, and one object placed by hand.
    void dotTick();
    void enemyTick();
    engine::DisplayPtr spawn(DropKind kind, float x, float y, int look = 1);

    // The player moved in one step from (x0, y0) to (x1, y1): every falling object its path
    // crossed that it was not touching at the start counts as a contact, so a swipe faster
    // than the physics step still meets what it passed over.
    void sweepPlayer(float x0, float y0, float x1, float y1);
    // The rules of a contact between the player and a falling object.
    void playerTouched(engine::DisplayObject& object);

    double score() const { return score_; }
    void setScore(double s);
    int dots() const { return dotsCounter_; }
    int enemies() const { return enemiesCounter_; }
    Power power() const { return power_; }
    bool powerRunning() const { return power_ == Power::shield || power_ == Power::flash; }
    const OddsThresholds& thresholds() const { return thresholds_; }
    bool cashInRunning() const { return cashIn_; }
    const DropTallies& tallies() const { return tallies_; }
    const std::map<int, Drop>& dotList() const { return dots_; }
    const std::map<int, Drop>& enemyList() const { return enemies_; }
    const Drop* dropOf(const engine::DisplayObject& object) const;
    PowerBar& powerBar() { return bar_; }
    PowerNotice& powerNotice() { return notice_; }
    engine::PhysicsWorld& world() { return world_; }

  private:
    void countingFrame();
    void cashIn(int dotId);
    void pickUp(const Drop& drop);
    void shrinkAway(std::map<int, Drop>& list, int id, std::function<void()> done = {});
    void shrinkCountedDots();
    void remove(std::map<int, Drop>& list, int id);
    void endCashIn();
    void startPower(Power p);
    void endPower();
    void showCounters();
    void showScore();
    bool powerUpInPlay() const;
    engine::Group& view() { return owner_.view(); }
    engine::Group& dropLayer() { return dropLayer_ ? *dropLayer_ : owner_.view(); }

    App& app_;
    engine::Scene& owner_;
    engine::Group* dropLayer_ = nullptr;
    engine::PhysicsWorld& world_;
    DropLook look_;
    Hud hud_;
    engine::AudioHandle good_;
    PowerBar bar_;
    PowerNotice notice_;

    std::map<int, Drop> dots_, enemies_;
    int nextDotId_ = 1, nextEnemyId_ = 1;
    int dotsCounter_ = 0, enemiesCounter_ = 0;
    double score_ = 0;
    Power power_ = Power::none;
    OddsThresholds thresholds_;
    bool cashIn_ = false;
    int cashInLeft_ = 0;
    bool countingOn_ = false;
    bool collisionsOn_ = false;
    std::weak_ptr<engine::DisplayObject> player_;
    std::function<void()> endGame_;
    DropTallies tallies_;
    engine::TimerId dotTimer_, enemyTimer_, enemyStop_;
    std::vector<engine::DisplayPtr> walls_;
};

} // namespace plinkora::blipdash
