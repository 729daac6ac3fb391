// The orbizoom playfield on a bare headless engine with its physics world, the built
// pictures and a ship of its own; the round's hooks are recorded.
#pragma once

#include "app/games/orbizoom/orbizoom_field.hpp"

#include "engine/engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plinkora::orbizoom::testing {

inline Picture builtIn(const std::string& name) { return {"images/orbizoom/" + name, engine::ImageBase::resource}; }

class FieldFixture : public ::testing::Test {
  protected:
    FieldFixture() : engine_(config()) {
        world_.setGravity(0, 0);
        world_.start();
        world_.hookInto(engine_, scope_);
    }
    ~FieldFixture() override {
        field_.reset();
        scope_.end();
    }
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.headless = true;
        c.screenW = 640;
        c.screenH = 1136;
        c.resourceDir = PLK_BINARY_DIR "/resources";
        return c;
    }
    static FieldLook look() {
        FieldLook l;
        l.bonus = {builtIn("objects/milk.png"), builtIn("objects/helado.png"), builtIn("objects/queso.png")};
        l.shield = builtIn("objects/shield.png");
        l.asteroid = {builtIn("objects/asteroid_1.png"), builtIn("objects/asteroid_2.png")};
        l.quasmo = builtIn("objects/powerdown_1.png");
        l.tijeras = builtIn("objects/powerdown_2.png");
        l.reference = builtIn("objects/shield.png");
        l.hitAsteroid = builtIn("anim_objects/humo.png");
        l.hitOther = builtIn("anim_objects/estrellas.png");
        l.quasmoNotice = "ESQUIVALOS!!!";
        l.tijerasNotice = "TIJERAZO!!!";
        l.shieldNotice = "INVENCIBLE!!!";
        l.notice.font = "Rubrik-Bold";
        return l;
    }
    // A fresh field over `tuning`, with the state of a visit's start.
    void make(OrbizoomTuning tuning = {}) {
        field_.reset();
        tuning_ = tuning;
        state_ = OrbizoomState::fresh(tuning_);
        FieldHooks h;
        h.count = [this](const char* k) { ++counters[k]; };
        h.sound = [this](FieldSound s) { sounds.push_back(s); };
        h.vibrate = [this] { ++vibrations; };
        h.showScore = [this] { ++scoreShown; };
        h.showLives = [this] { ++livesShown; };
        h.die = [this] {
            ++deaths;
            if (ship_) ship_->removeSelf();
        };
        field_ = std::make_unique<OrbizoomField>(
            FieldDeps{engine_, *view_, *view_, engine_.topLayer(), scope_, world_, tuning_, state_}, look(),
            std::move(h));
    }
    // A ship with the round's body in `lane`, whose contacts go to the field.
    void addShip(Lane lane) {
        const float W = engine_.viewWidth();
        ship_ = engine_.addImage(view_.get(), "images/orbizoom/objects/nave@2x.png", 0.25f * W, 0.25f * W);
        ASSERT_TRUE(ship_);
        ship_->setPosition(laneX(lane, W), 0.92f * engine_.viewHeight());
        engine::BodyOptions b = engine::BodyOptions::circle(25, engine::BodyType::staticBody);
        b.categoryBits = 1;
        b.maskBits = 2;
        b.placedByGame = true;
        ASSERT_TRUE(world_.addBody(ship_, b));
        world_.addCollisionListener(
            ship_, [this](const engine::CollisionEvent& ev) { field_->onLocalCollision(ev); }, scope_);
    }
    // Runs every frame due at or before `t`.
    void runUntil(std::int64_t t) {
        while (std::llround(static_cast<double>(engine_.frameCount() + 1) * 1000.0 / 30) <= t)
            engine_.frame();
    }
    std::int64_t now() { return engine_.clock().now(); }
    float H() { return engine_.viewHeight(); }
    float W() { return engine_.viewWidth(); }
    const FallingGroup& group(int slot) { return field_->groups()[static_cast<std::size_t>(slot - 1)]; }

    // Every object of a group with its kind, lane and height.
    static std::vector<const FallingObject*> objectsOf(const FallingGroup& g) {
        std::vector<const FallingObject*> out;
        if (g.reference) out.push_back(&*g.reference);
        if (g.collectible) out.push_back(&*g.collectible);
        for (const FallingObject& h : g.hazards)
            out.push_back(&h);
        return out;
    }
    // Builds groups into slot 1 until one holds an object of `kind` (the group counter and
    // the pending shield decide which kinds can come); returns it.
    FallingObject buildHolding(ObjectKind kind) {
        for (std::uint64_t seed = 1; seed < 500; ++seed) {
            engine_.random().seed(seed);
            state_.shieldPending = kind == ObjectKind::shield;
            state_.groupCounter = (kind == ObjectKind::quasmo || kind == ObjectKind::tijeras) ? 6 : 4;
            field_->createObjects(1, 0.5f * H());
            for (const FallingObject* o : objectsOf(group(1)))
                if (o->type == kind) return *o;
        }
        ADD_FAILURE() << "no group held a " << objectKindName(kind);
        return {};
    }
    void touch(const FallingObject& o) { field_->onLocalCollision({engine::CollisionPhase::began, ship_, o.image}); }

    engine::Engine engine_;
    engine::Scope scope_;
    engine::PhysicsWorld world_;
    engine::GroupPtr view_ = engine::addGroup(&engine_.stage());
    OrbizoomTuning tuning_;
    OrbizoomState state_;
    std::unique_ptr<OrbizoomField> field_;
    engine::ImagePtr ship_;

    std::map<std::string, int> counters;
    std::vector<FieldSound> sounds;
    int vibrations = 0, scoreShown = 0, livesShown = 0, deaths = 0;
};

} // namespace plinkora::orbizoom::testing
