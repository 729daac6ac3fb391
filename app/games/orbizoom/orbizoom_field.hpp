// The orbizoom playfield: the groups that fall down the three lanes (a marker, a collectible
// and one or two hazards each, never two in one lane), their placement and rebuild, the
// fall speed and its ramp, the shield offer, what each object does when it meets the ship,
// the two power-downs, the power bar, the power notice and the hit burst.
#pragma once

#include "app/games/orbizoom/orbizoom_tuning.hpp"
#include "app/games/round/hit_sprite.hpp"
#include "app/games/round/power_bar.hpp"
#include "app/games/round/power_notice.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/engine.hpp"
#include "engine/listener_id.hpp"
#include "engine/physics.hpp"
#include "engine/scope.hpp"
#include "engine/timers.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plinkora::orbizoom {

enum class Lane { Left, Center, Right };
inline constexpr std::array<Lane, 3> kLanes{Lane::Left, Lane::Center, Lane::Right};
// The lane zones' ids, "Left", "Center" and "Right".
const char* laneId(Lane lane);
// 0.15, 0.5 and 0.85 of the content width.
float laneX(Lane lane, float viewW);

enum class ObjectKind { reference, bonus, shield, asteroid, quasmo, tijeras };
// The object's `type`: "reference", "bonus", "shield", "asteroid", "quasmo", "tijeras".
const char* objectKindName(ObjectKind kind);
bool isHazard(ObjectKind kind);

struct FallingObject {
    engine::ImagePtr image;
    ObjectKind type = ObjectKind::reference;
    int group = 0; // its slot, from 1
    int name = 0;  // its place in the slot's list, from 1
    Lane lane = Lane::Center;
};

// One slot: its marker, its collectible (none once taken) and its hazards (fewer once hit).
struct FallingGroup {
    std::optional<FallingObject> reference;
    std::optional<FallingObject> collectible;
    std::vector<FallingObject> hazards;
};

// The pictures of each kind (resolved: a campaign's when it has them) and the notices' texts.
struct FieldLook {
    std::array<Picture, 3> bonus;
    Picture shield;
    std::array<Picture, 2> asteroid;
    Picture quasmo, tijeras;
    Picture reference; // the built-in shield picture in both looks, nearly transparent
    Picture hitAsteroid, hitOther;
    std::string quasmoNotice, tijerasNotice, shieldNotice;
    PowerNoticeLook notice;
};

enum class FieldSound { bonus, bad, crash, powerUp };

// What the field asks of its round.
struct FieldHooks {
    std::function<void(const char* counter)> count;
    std::function<void(FieldSound)> sound;
    std::function<void()> vibrate;
    std::function<void()> showScore;
    std::function<void()> showLives;
    // The round's death sequence, from the ship's position.
    std::function<void()> die;
};

struct FieldDeps {
    engine::Engine& engine;
    engine::Group& objects; // the falling objects' layer, above the ship
    engine::Group& view;    // the round's view: the bar and the notice, on top of it
    engine::Group& above;   // drawn above the scene: the hit bursts
    engine::Scope& owner;   // the round's: every timer, transition and listener here
    engine::PhysicsWorld& world;
    const OrbizoomTuning& tuning;
    OrbizoomState& state;
};

// Half the score, halves rounded up (7 gives 4, 1 stays 1, 0 stays 0): the scissors' own rule.
double halfRoundedUp(double score);

class OrbizoomField {
  public:
    static constexpr float kObjectSide = 0.2f; // of the content width
    static constexpr float kReferenceAlpha = 0.02f;
    static constexpr float kTurnDegrees = 0.6f; // per frame: hazards clockwise, collectibles back
    static constexpr std::uint16_t kShipCategory = 1, kObjectCategory = 2;

    OrbizoomField(FieldDeps deps, FieldLook look, FieldHooks hooks);
    ~OrbizoomField();
    OrbizoomField(const OrbizoomField&) = delete;
    OrbizoomField& operator=(const OrbizoomField&) = delete;

    // The speed ramp and the shield offer (`controlGame`), until stopTimers().
    void controlGame();
    void stopTimers();
    // The start of play: slots 1 to groupCant from the entry line up, `gap` apart.
    void buildGroups();
    // Builds a group into `slot` at height `y` (`createObjects`).
    void createObjects(int slot, float y);
    // The rebuild after `passedSlot`'s marker reached the rebuild line (`changePosAndType`).
    void changePosAndType(int passedSlot);
    // The group mover: from now on, every frame while play runs; moveGroups() is one frame.
    void startMover();
    void stopMover();
    void moveGroups();
    // The ship's contact handler (`onLocalCollision`).
    void onLocalCollision(const engine::CollisionEvent& ev);
    void powerDowns(double speed, bool scissors);
    void timerPower(std::int64_t durationMs);
    void avisoText(const std::string& text);
    void hitSprite(float x, float y, ObjectKind kind);
    // Every object of every slot goes (`removeObjs`).
    void removeObjs();
    // The bar, the notice and the burst go, their ends unrun (the round's removal).
    void takeDown();

    // The picture and kind of one new hazard (`isShipOrASteroid`).
    std::pair<Picture, ObjectKind> isShipOrASteroid();

    const std::vector<FallingGroup>& groups() const { return groups_; }
    const PowerBar& powerBar() const { return bar_; }
    const PowerNotice& notice() const { return notice_; }
    const HitSprite& burst() const { return burst_; }
    bool quasmoRunning() const;

  private:
    float H() const { return deps_.engine.viewHeight(); }
    float W() const { return deps_.engine.viewWidth(); }
    FallingObject place(ObjectKind kind, const Picture& picture, Lane lane, float y, int slot, int name, bool body);
    void drop(FallingObject& o);
    void clearSlot(FallingGroup& g);
    float placementOfRebuild(int slot) const;
    int draw(int lo, int hi);

    FieldDeps deps_;
    FieldLook look_;
    FieldHooks hooks_;
    std::vector<FallingGroup> groups_;
    PowerBar bar_;
    PowerNotice notice_;
    HitSprite burst_;
    engine::TimerId ramp_, shieldPeriod_, quasmoEnd_;
    engine::ListenerId mover_;
    int lastBuilt_ = 0; // the slot built last
};

} // namespace plinkora::orbizoom
