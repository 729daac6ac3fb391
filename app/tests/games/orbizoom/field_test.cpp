// The orbizoom playfield: how groups are made and placed, the mover and the rebuild, the
// speed ramp and the shield offer, each kind of contact and the powers, and the physics
// that reports the contacts.
#include "field_fixture.hpp"

#include <set>

namespace plinkora::orbizoom {
namespace {

using testing::FieldFixture;

class Field : public FieldFixture {
  protected:
    void SetUp() override { make(); }
};

TEST_F(Field, NoGroupEverPutsTwoObjectsInOneLane) {
    int twoHazards = 0, shields = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        engine_.random().seed(seed);
        state_.groupCounter = static_cast<int>(seed % 6); // some groups may hold power-downs
        state_.shieldPending = seed % 4 == 0;
        field_->createObjects(1, 100);
        const FallingGroup& g = group(1);
        ASSERT_TRUE(g.reference && g.collectible);
        ASSERT_GE(g.hazards.size(), 1u);
        ASSERT_LE(g.hazards.size(), 2u);
        std::set<Lane> lanes{g.collectible->lane};
        EXPECT_EQ(g.collectible->lane, g.reference->lane); // the collectible shares the marker's lane
        for (const FallingObject& h : g.hazards) {
            EXPECT_TRUE(isHazard(h.type));
            EXPECT_TRUE(lanes.insert(h.lane).second) << "seed " << seed;
        }
        for (const FallingObject* o : objectsOf(g)) {
            EXPECT_EQ(o->image->x(), laneX(o->lane, W()));
            EXPECT_EQ(o->image->y(), 100);
            EXPECT_NEAR(o->image->contentBounds().w, 0.2f * W(), 0.01f);
            EXPECT_EQ(o->group, 1);
            // Markers carry no body, every other object one.
            EXPECT_EQ(world_.hasBody(*o->image), o->type != ObjectKind::reference);
        }
        EXPECT_NEAR(g.reference->image->alpha(), 0.02f, 1e-6);
        EXPECT_EQ(g.collectible->type, seed % 4 == 0 ? ObjectKind::shield : ObjectKind::bonus);
        EXPECT_FALSE(state_.shieldPending);
        twoHazards += g.hazards.size() == 2;
        shields += g.collectible->type == ObjectKind::shield;
    }
    EXPECT_GT(twoHazards, 100); // both counts come up
    EXPECT_LT(twoHazards, 200);
    EXPECT_EQ(shields, 75);
    // The last group built is the only one on screen: a rebuild leaves nothing behind.
    EXPECT_EQ(world_.bodyCount(), 1 + group(1).hazards.size());
}

TEST_F(Field, PowerDownsComeFirstInTheFifthGroupOfAVisit) {
    // Per group of a visit (three slots: 1-3 at the start, then one per rebuild), over many
    // seeds: which kinds of hazard came.
    std::map<int, std::set<ObjectKind>> kinds;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        make();
        engine_.random().seed(seed);
        field_->buildGroups();
        for (int k = 1; k <= 3; ++k)
            for (const FallingObject& h : group(k).hazards)
                kinds[k].insert(h.type);
        for (int n = 4; n <= 11; ++n) {
            const int slot = (n - 1) % 3 + 1;
            field_->changePosAndType(slot);
            for (const FallingObject& h : group(slot).hazards)
                kinds[n].insert(h.type);
        }
    }
    const std::set<ObjectKind> asteroids{ObjectKind::asteroid};
    const std::set<ObjectKind> all{ObjectKind::asteroid, ObjectKind::quasmo, ObjectKind::tijeras};
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(kinds[n], (n == 5 || n == 8 || n == 11) ? all : asteroids);
    }
}

TEST_F(Field, GroupsStartAGapApartAndARebuildComesOneGapAboveTheGroupBuiltBefore) {
    state_.playStarted = true;
    field_->buildGroups();
    for (int k = 1; k <= 3; ++k)
        EXPECT_FLOAT_EQ(group(k).reference->image->y(), -0.2f * H() - static_cast<float>((k - 1) * 250));
    // The mover takes every object down by the speed a frame; hazards turn clockwise,
    // collectibles the other way.
    field_->moveGroups();
    EXPECT_FLOAT_EQ(group(1).reference->image->y(), -0.2f * H() + 11);
    EXPECT_FLOAT_EQ(group(1).hazards[0].image->rotation(), 0.6f);
    EXPECT_FLOAT_EQ(group(1).collectible->image->rotation(), -0.6f);

    int frames = 1;
    while (group(1).reference->image->y() < 1.12f * H()) {
        field_->moveGroups();
        ++frames;
    }
    const engine::ImagePtr oldMarker = group(1).reference->image;
    const float slot3 = group(3).reference->image->y();
    field_->moveGroups(); // this frame rebuilds slot 1, before it is drawn
    EXPECT_TRUE(oldMarker->removed());
    EXPECT_EQ(state_.groupCounter, 5);
    EXPECT_EQ(state_.rebuildTurn, 2);
    // One gap above slot 3 as it stood before this frame's move; the new marker then moved.
    EXPECT_FLOAT_EQ(group(1).collectible->image->y(), slot3 - 250);
    EXPECT_FLOAT_EQ(group(1).reference->image->y(), slot3 - 250 + 11);
    EXPECT_FLOAT_EQ(group(3).reference->image->y(), slot3 + 11);
    EXPECT_EQ(frames, 69); // from -0.2 H to 1.12 H at 11 a frame
}

TEST_F(Field, OtherGroupCountsRebuildTheSlotThatPassedAboveTheHighestGroupNeverOnScreen) {
    for (int groups : {1, 2, 5, 10}) {
        SCOPED_TRACE(groups);
        OrbizoomTuning t;
        t.groupCant = groups;
        make(t);
        state_.playStarted = true;
        field_->buildGroups();
        ASSERT_EQ(field_->groups().size(), static_cast<std::size_t>(groups));
        while (group(1).reference->image->y() < 1.12f * H())
            field_->moveGroups();
        float highest = -0.2f * H();
        for (int k = 2; k <= groups; ++k)
            highest = std::min(highest, group(k).reference->image->y() - 250);
        field_->moveGroups();
        EXPECT_FLOAT_EQ(group(1).collectible->image->y(), highest);
        // Every group stays one gap from its neighbours, or above the screen.
        for (int k = 1; k <= groups; ++k)
            EXPECT_LT(group(k).collectible ? group(k).collectible->image->y() : -1.f, 1.12f * H());
    }
}

TEST_F(Field, TheMoverStopsAtTheGameOverAndTheGroupsStayWhereTheyAre) {
    state_.playStarted = true;
    field_->buildGroups();
    field_->startMover();
    runUntil(now() + 200);
    const float y = group(1).reference->image->y();
    EXPECT_GT(y, -0.2f * H());
    state_.over = true;
    runUntil(now() + 1000);
    EXPECT_EQ(group(1).reference->image->y(), y);
}

TEST_F(Field, SpeedRampByTimeAndAQuasmoBoostEndsAtTheRaisedBase) {
    addShip(Lane::Center);
    const std::int64_t t0 = now();
    field_->controlGame();
    struct Step {
        std::int64_t at;
        double speed, base, quasmo;
        int steps;
    } steps[] = {{9999, 11, 11, 16, 0}, {10000, 11.5, 11.5, 16.5, 1}, {20000, 12, 12, 17, 2}};
    for (const Step& s : steps) {
        runUntil(t0 + s.at);
        SCOPED_TRACE(s.at);
        EXPECT_DOUBLE_EQ(state_.speed, s.speed);
        EXPECT_DOUBLE_EQ(state_.baseSpeed, s.base);
        EXPECT_DOUBLE_EQ(state_.quasmoSpeed, s.quasmo);
        EXPECT_EQ(counters["timeDificult++"], s.steps);
    }
    // A boost at 28 s; the ramp step at 30 s raises it and the base alike; the boost ends
    // 4000 ms after its contact, at the raised base.
    runUntil(t0 + 28000);
    touch(buildHolding(ObjectKind::quasmo));
    EXPECT_DOUBLE_EQ(state_.speed, 17);
    runUntil(t0 + 30000);
    EXPECT_DOUBLE_EQ(state_.speed, 17.5);
    EXPECT_DOUBLE_EQ(state_.baseSpeed, 12.5);
    const std::int64_t boostEnd = t0 + 28000 + 4000;
    runUntil(boostEnd - 1);
    EXPECT_DOUBLE_EQ(state_.speed, 17.5);
    runUntil(boostEnd + 34);
    EXPECT_DOUBLE_EQ(state_.speed, 12.5);
    // A second boost restarts the full duration.
    const std::int64_t t1 = now();
    touch(buildHolding(ObjectKind::quasmo));
    runUntil(t1 + 2000);
    touch(buildHolding(ObjectKind::quasmo));
    runUntil(t1 + 5999);
    EXPECT_DOUBLE_EQ(state_.speed, state_.quasmoSpeed);
    runUntil(t1 + 6034);
    EXPECT_DOUBLE_EQ(state_.speed, state_.baseSpeed);
}

TEST_F(Field, ShieldOfferComesEveryPeriodAndPeriodsWithoutAGroupGiveOneShield) {
    const std::int64_t t0 = now();
    field_->controlGame();
    runUntil(t0 + 9999);
    EXPECT_FALSE(state_.shieldPending);
    runUntil(t0 + 30000); // three periods, no group built meanwhile
    EXPECT_TRUE(state_.shieldPending);
    EXPECT_EQ(counters["timeShieldAppearFun"], 3);
    field_->createObjects(1, 0);
    field_->createObjects(2, -250);
    EXPECT_EQ(group(1).collectible->type, ObjectKind::shield);
    EXPECT_EQ(group(2).collectible->type, ObjectKind::bonus);
}

TEST_F(Field, ContactsByKind) {
    struct Case {
        const char* what;
        ObjectKind kind;
        bool shieldOn;
        double lives, score;
        double livesAfter, scoreAfter;
        bool dies;
        const char* counter;
        FieldSound sound;
        bool vibrates;
        const char* notice; // "" for none
        bool bar;
        bool shieldAfter;
        double speedAfter;
    } cases[] = {
        {"bonus", ObjectKind::bonus, false, 3, 5, 3, 6, false, "Collision With Bonus", FieldSound::bonus, false, "",
         false, false, 11},
        {"asteroid", ObjectKind::asteroid, false, 3, 5, 2, 5, false, "Collision With Asteroid", FieldSound::crash, true,
         "", false, false, 11},
        {"asteroid, shielded", ObjectKind::asteroid, true, 3, 5, 3, 5, false, "Collision With Asteroid",
         FieldSound::crash, true, "", false, true, 11},
        {"asteroid, last life", ObjectKind::asteroid, false, 1, 5, 0, 5, true, "Collision With Asteroid",
         FieldSound::crash, true, "", false, false, 11},
        {"asteroid, no life, shielded", ObjectKind::asteroid, true, 0, 5, 0, 5, true, "Collision With Asteroid",
         FieldSound::crash, true, "", false, true, 11},
        {"quasmo", ObjectKind::quasmo, false, 3, 5, 3, 5, false, "Collision With Quasmo", FieldSound::bad, true,
         "ESQUIVALOS!!!", true, false, 16},
        {"quasmo, shielded", ObjectKind::quasmo, true, 3, 5, 3, 5, false, "Collision With Quasmo", FieldSound::bad,
         true, "ESQUIVALOS!!!", true, true, 16},
        {"scissors on 7", ObjectKind::tijeras, false, 3, 7, 3, 4, false, "Collision With Tijeras", FieldSound::bad,
         true, "TIJERAZO!!!", false, false, 11},
        {"scissors on 1", ObjectKind::tijeras, true, 3, 1, 3, 1, false, "Collision With Tijeras", FieldSound::bad, true,
         "TIJERAZO!!!", false, true, 11},
        {"scissors on 0", ObjectKind::tijeras, false, 2, 0, 2, 0, false, "Collision With Tijeras", FieldSound::bad,
         true, "TIJERAZO!!!", false, false, 11},
        {"shield", ObjectKind::shield, false, 3, 5, 3, 5, false, "Collision With Shield", FieldSound::powerUp, true,
         "INVENCIBLE!!!", true, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        counters.clear();
        sounds.clear();
        vibrations = deaths = 0;
        addShip(Lane::Center);
        const FallingObject o = buildHolding(c.kind);
        ASSERT_TRUE(o.image);
        state_.shieldOn = c.shieldOn;
        state_.lives = c.lives;
        state_.score = c.score;
        const float x = o.image->x(), y = o.image->y();
        touch(o);
        EXPECT_TRUE(o.image->removed());
        for (const FallingObject* left : objectsOf(group(1)))
            EXPECT_NE(left->image, o.image); // out of its slot's list
        EXPECT_EQ(state_.lives, c.livesAfter);
        EXPECT_EQ(state_.score, c.scoreAfter);
        EXPECT_EQ(deaths, c.dies ? 1 : 0);
        EXPECT_EQ(counters[c.counter], 1);
        EXPECT_EQ(counters["animDie Arteroid or Good"], 1);
        EXPECT_EQ(sounds, std::vector<FieldSound>{c.sound});
        EXPECT_EQ(vibrations, c.vibrates ? 1 : 0);
        EXPECT_EQ(field_->notice().showing(), *c.notice != '\0');
        if (field_->notice().showing()) {
            EXPECT_EQ(field_->notice().text()->text(), c.notice);
        }
        EXPECT_EQ(field_->powerBar().running(), c.bar);
        EXPECT_EQ(state_.shieldOn, c.shieldAfter);
        EXPECT_EQ(state_.speed, c.speedAfter);
        // The hit burst where the object was, smoke for an asteroid, stars for the rest.
        ASSERT_TRUE(field_->burst().playing());
        EXPECT_EQ(field_->burst().sprite()->x(), x);
        EXPECT_EQ(field_->burst().sprite()->y(), y);
        EXPECT_EQ(field_->burst().sprite()->parent(), &engine_.topLayer());
        // A second report of the same contact counts no more.
        touch(o);
        EXPECT_EQ(counters[c.counter], 1);
    }
}

TEST_F(Field, HalfRoundedUp) {
    struct Case {
        double score, half;
    } cases[] = {{7, 4}, {1, 1}, {0, 0}, {2, 1}, {9, 5}, {10, 5}, {101, 51}};
    for (const Case& c : cases)
        EXPECT_EQ(halfRoundedUp(c.score), c.half) << c.score;
}

TEST_F(Field, TheShieldLastsUntilTheLastBarStartedEnds) {
    addShip(Lane::Center);
    struct Case {
        const char* what;
        ObjectKind second; // taken 2000 ms after a shield
        std::int64_t shieldEnds;
    } cases[] = {
        {"a shield again restarts the bar", ObjectKind::shield, 6000},
        {"a quasmo replaces the shield's bar with its own", ObjectKind::quasmo, 6000},
        {"scissors leave the bar alone", ObjectKind::tijeras, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbizoomTuning t;
        t.powerUpDuration = 4000;
        t.powerDwnDuration = 4000;
        make(t);
        const std::int64_t t0 = now();
        touch(buildHolding(ObjectKind::shield));
        runUntil(t0 + 2000);
        touch(buildHolding(c.second));
        EXPECT_TRUE(state_.shieldOn);
        runUntil(t0 + c.shieldEnds - 1);
        EXPECT_TRUE(state_.shieldOn);
        runUntil(t0 + c.shieldEnds + 34);
        EXPECT_FALSE(state_.shieldOn);
        EXPECT_FALSE(field_->powerBar().running());
    }
}

TEST_F(Field, BodiesPlacedEveryFrameKeepMeetingTheStaticShipAndOnlyIt) {
    // The marker's lane carries the collectible; the ship waits there. The groups take
    // about two seconds to arrive: a body that slept meanwhile would pass through.
    engine_.random().seed(3);
    state_.playStarted = true;
    field_->buildGroups();
    const Lane lane = group(1).reference->lane;
    addShip(lane);
    field_->startMover();
    const ObjectKind collectible = group(1).collectible->type;
    const engine::ImagePtr taken = group(1).collectible->image;
    runUntil(now() + 1500);
    EXPECT_FALSE(taken->removed());
    runUntil(now() + 800); // group 1 reaches the ship; group 2 is still 250 units behind
    EXPECT_TRUE(taken->removed());
    EXPECT_EQ(counters[collectible == ObjectKind::bonus ? "Collision With Bonus" : "Collision With Shield"], 1);
    // Objects never meet each other: each contact is one with the ship.
    int contacts = 0;
    for (const auto& [key, n] : counters)
        if (key.rfind("Collision With", 0) == 0) contacts += n;
    EXPECT_EQ(contacts, counters["animDie Arteroid or Good"]);
}

TEST_F(Field, RemoveObjsTakesEveryObjectAndItsBody) {
    field_->buildGroups();
    EXPECT_GT(world_.bodyCount(), 0u);
    field_->removeObjs();
    EXPECT_EQ(counters["removeObjs"], 1);
    for (const FallingGroup& g : field_->groups())
        EXPECT_TRUE(objectsOf(g).empty());
    EXPECT_EQ(view_->numChildren(), 0u);
    world_.step();
    EXPECT_EQ(world_.bodyCount(), 0u);
}

} // namespace
} // namespace plinkora::orbizoom
