// The display tree: content-area maths, the variant table, z-order, bounds, removal.
#include "engine/engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Engine;
using engine::Rect;

// Builds small trees or engines in each test and compares what they report: content height for a
// screen size, file names tried for a scale, child order, bounds through nested transforms,
// clamped sizes and visit order. Groups made without a parent are enough for the structural tests;
// those that need content coordinates or the top layer hang their objects on an engine's stage.
// The tests share no state.
TEST(ContentArea, HeightFollowsTheScreenAspect) {
    struct Case {
        int w, h;
        float height, scale;
    };
    // The width is fixed at 320, so the scale is w / 320 and the height h / scale: 750 / 320 =
    // 2.34375 and 1334 / 2.34375 = 569.173.
    for (const Case& c : std::vector<Case>{{640, 1280, 640, 2},
                                           {640, 1136, 568, 2},
                                           {320, 480, 480, 1},
                                           {1280, 2272, 568, 4},
                                           {750, 1334, 569.17334f, 2.34375f}}) {
        engine::EngineConfig cfg;
        cfg.screenW = c.w;
        cfg.screenH = c.h;
        Engine e(cfg);
        EXPECT_EQ(e.viewWidth(), 320);
        EXPECT_FLOAT_EQ(e.viewHeight(), c.height) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(e.contentScale(), c.scale);
    }
    EXPECT_FLOAT_EQ(Engine::viewHeightFor(1000, 2000), 640);
    EXPECT_FLOAT_EQ(Engine::viewHeightFor(0, 0), 568); // a broken size falls back to the default device
}

TEST(Variants, NamesByContentScale) {
    struct Case {
        std::string name;
        float scale;
        std::vector<std::string> expected;
    };
    // Candidates run from most specific to plain. Below 2 there is just the plain name, from 2
    // "@2x" goes in front, and from 4 "-568h@2x" goes before that. The suffix lands before the
    // file's extension, so the dot in "dir.v2" must not be taken for one.
    const std::vector<Case> cases = {
        {"images/a.png", 1, {"images/a.png"}},
        {"images/a.png", 1.99f, {"images/a.png"}},
        {"images/a.png", 2, {"images/a@2x.png", "images/a.png"}},
        {"images/a.png", 3.5f, {"images/a@2x.png", "images/a.png"}},
        {"images/a.png", 4, {"images/a-568h@2x.png", "images/a@2x.png", "images/a.png"}},
        {"images/b@2x.png", 4, {"images/b@2x.png"}}, // already carries a variant
        {"images/c@4x.png", 2, {"images/c@4x.png"}},
        {"images/d-568h@2x.png", 2, {"images/d-568h@2x.png"}},
        {"fondo", 2, {"fondo@2x", "fondo"}}, // no extension
        {"dir.v2/e.jpg", 2, {"dir.v2/e@2x.jpg", "dir.v2/e.jpg"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::variantCandidates(c.name, c.scale), c.expected) << c.name;
}

TEST(Tree, InsertionOrderRaiseLowerAndMoves) {
    auto g = engine::addGroup();
    auto a = engine::addRect(g.get(), 0, 0, 1, 1);
    auto b = engine::addRect(g.get(), 0, 0, 1, 1);
    auto c = engine::addRect(g.get(), 0, 0, 1, 1);
    auto order = [&] {
        std::string s;
        for (auto& ch : g->children())
            s += ch == a ? "a" : ch == b ? "b" : "c";
        return s;
    };
    EXPECT_EQ(order(), "abc");
    // The last child is the topmost, so raise moves to the end and lower to the front.
    g->raise(a);
    EXPECT_EQ(order(), "bca");
    g->lower(c);
    EXPECT_EQ(order(), "cba");
    // Inserting a child the group already holds moves it instead of adding it twice: "cba" becomes
    // "acb".
    g->insert(0, a);
    EXPECT_EQ(order(), "acb");
    auto other = engine::addGroup();
    other->insert(b); // moves
    EXPECT_EQ(order(), "ac");
    EXPECT_EQ(b->parent(), other.get());
    other->insert(other); // refused: an object cannot contain itself
    g->insert(other);
    other->insert(g); // refused: a cycle
    EXPECT_EQ(g->parent(), nullptr);
}

TEST(Tree, RemovalIsSafeTwiceAndAllowsReinsertion) {
    auto g = engine::addGroup();
    auto r = engine::addRect(g.get(), 0, 0, 1, 1);
    r->removeSelf();
    r->removeSelf();
    g->remove(r);
    // An index past the end is ignored.
    g->remove(99);
    EXPECT_TRUE(r->removed());
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_EQ(g->numChildren(), 0u);
    g->insert(r);
    EXPECT_FALSE(r->removed());
    EXPECT_EQ(g->numChildren(), 1u);
}

TEST(Bounds, NestedOffsetsScaleRotationAndAnchors) {
    Engine e{engine::EngineConfig{}};
    auto outer = engine::addGroup(&e.stage());
    outer->setPosition(100, 50);
    auto inner = engine::addGroup(outer.get());
    inner->setPosition(10, 10);
    inner->setScale(2, 2);
    auto r = engine::addRect(inner.get(), 5, 5, 10, 20);
    // The centre (5, 5) doubles to (10, 10), then the offsets 10, 10 and 100, 50 bring it to (120,
    // 70). The size doubles to 20 x 40, so the corner is (110, 50).
    EXPECT_EQ(r->contentBounds(), (Rect{110, 50, 20, 40}));
    r->setAnchor(0, 0);
    EXPECT_EQ(r->contentBounds(), (Rect{120, 70, 20, 40}));
    EXPECT_EQ(outer->contentBounds(), (Rect{120, 70, 20, 40}));
    r->setAnchor(0.5f, 0.5f);
    // A quarter turn about the centre (120, 70) swaps the sides to 40 x 20, which puts the corner
    // at (100, 60), within rounding.
    r->setRotation(90);
    Rect b = r->contentBounds();
    EXPECT_NEAR(b.x, 100, 1e-3);
    EXPECT_NEAR(b.y, 60, 1e-3);
    EXPECT_NEAR(b.w, 40, 1e-3);
    EXPECT_NEAR(b.h, 20, 1e-3);
    float lx, ly;
    // The inverse way: (120, 70) is where the anchor lies, which is the local origin.
    r->contentToLocal(120, 70, lx, ly);
    EXPECT_NEAR(lx, 0, 1e-3);
    EXPECT_NEAR(ly, 0, 1e-3);
    // An empty group sits at its origin with no size.
    auto empty = engine::addGroup(outer.get());
    EXPECT_EQ(empty->contentBounds(), (Rect{100, 50, 0, 0}));
}

TEST(Sizes, NegativeAndZeroClampToZero) {
    auto r = engine::addRect(nullptr, 0, 0, -5, 10);
    EXPECT_EQ(r->width(), 0);
    r->setHeight(-1);
    EXPECT_EQ(r->height(), 0);
    auto c = engine::addCircle(nullptr, 0, 0, -3);
    EXPECT_EQ(c->radius(), 0);
    auto rr = engine::addRoundedRect(nullptr, 0, 0, 10, 10, -2);
    EXPECT_EQ(rr->cornerRadius(), 0);
    r->setStrokeWidth(-4);
    EXPECT_EQ(r->strokeWidth(), 0);
    auto box = engine::addContainer(nullptr, -10, 5);
    EXPECT_EQ(box->clip()->w, 0);
    // Alpha is also limited from above, here from 3 to 1.
    r->setAlpha(3);
    EXPECT_EQ(r->alpha(), 1);
}

TEST(Visit, WalksParentsBeforeChildrenWithTheTopLayerLast) {
    Engine e{engine::EngineConfig{}};
    auto scene = engine::addGroup(&e.stage());
    scene->setName("scene");
    auto t = e.addText(scene.get(), {"Hola", "", 12});
    t->setName("greeting");
    e.stage().insert(engine::addGroup()); // inserted after the top layer: it is raised back on top
    std::vector<std::string> seen;
    e.visit([&](engine::DisplayObject& o, int depth) {
        // Each entry is depth, name and, if there is text, "=" and the text; the unnamed group
        // therefore shows as a bare "1".
        seen.push_back(std::to_string(depth) + o.name() + (o.text().empty() ? "" : "=" + o.text()));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"0stage", "1scene", "2greeting=Hola", "1", "1stageLayer"}));
}

} // namespace
