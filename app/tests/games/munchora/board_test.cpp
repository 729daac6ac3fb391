// The munchora board with a seeded generator: layouts by level, the trap slot, cracks and
// bursts, the cleared test, the trap swap and which pictures it uses.
#include "app/games/munchora/board.hpp"

#include "app/games/munchora/board_layouts.hpp"
#include "app/games/munchora/score_counter.hpp"

#include "library_rig.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace plinkora::munchora {
namespace {

// A board over a seeded engine, so that layouts, kinds and trap slots repeat from run to run. It
// begins with five stars in the total and draws into the rig's view.
struct BoardRig : testing::LibraryRig {
    explicit BoardRig(std::uint64_t seed = 5489u) : LibraryRig(seed) {
        state.total.stars = 5;
        board.setGroup(view, scope);
    }
    // Ids start at 1 and follow the order of child(), so id 1 is index 0. An id outside the board
    // throws from at().
    const BoardPiece& piece(int id) {
        return *MunchoraBoard::pieceOf(*board.child().at(static_cast<std::size_t>(id - 1)));
    }
    // The first object of kind `tipe`, or 0.
    int find(int tipe) {
        for (const auto& o : board.child())
            if (MunchoraBoard::pieceOf(*o)->tipe == tipe) return MunchoraBoard::pieceOf(*o)->id;
        return 0;
    }
    // Does what a touch on the object would lead to, handing switchObj the object's own place and
    // state. The piece is copied first, since the call may replace or remove the object that holds
    // it.
    void hit(int id) {
        const auto& o = board.child().at(static_cast<std::size_t>(id - 1));
        const BoardPiece p = *MunchoraBoard::pieceOf(*o);
        board.switchObj(p.id, o->x(), o->y(), p.tipe, p.res);
    }
    // Members are built in the order they are declared, and the board is given the score counter,
    // so the counter has to stay above it.
    ScoreCounter score{engine};
    int touches = 0;
    MunchoraBoard board{{engine, state, score, [this](const engine::TouchEvent&) {
                             ++touches;
                             return true;
                         }}};
};

TEST(MunchoraBoard, LayoutByLevelAndTheAlternationAboveEleven) {
    BoardRig rig;
    for (int level = 1; level <= 11; ++level) {
        rig.board.clean();
        const auto& objs = rig.board.newCreate(level, false, 0);
        const BoardLayout& layout = position()[static_cast<std::size_t>(level - 1)];
        // Layouts 1 to 10 hold level + 2 objects, from 3 up to 12. Layout 11 breaks that pattern
        // with 16.
        ASSERT_EQ(objs.size(), level == 11 ? 16u : static_cast<std::size_t>(level + 2)) << level;
        for (std::size_t k = 0; k < objs.size(); ++k) {
            // Layout places are fractions of the screen, so they are scaled by its width and
            // height before comparing.
            EXPECT_FLOAT_EQ(objs[k]->x(), static_cast<float>(layout.c[k].x) * rig.W());
            EXPECT_FLOAT_EQ(objs[k]->y(), static_cast<float>(layout.c[k].y) * rig.H());
            EXPECT_EQ(objs[k]->width(), 60);
            const BoardPiece& p = rig.piece(static_cast<int>(k + 1));
            EXPECT_EQ(p.id, static_cast<int>(k + 1));
            EXPECT_TRUE(p.isChangeable);
            // A new object starts with res equal to its tipe. For a cookie res then counts down
            // with each crack: a kind 2 cookie goes from 2 to 1 and bursts on the next hit.
            EXPECT_EQ(p.res, p.tipe);
            if (level == 1) {
                EXPECT_EQ(p.tipe, 1) << "level 1: one-hit cookies only at score 0";
            }
        }
        EXPECT_EQ(rig.board.child()[0]->name().rfind("cookie", 0), 0u);
    }
    // Right after start-up levels 12, 13, 14 take layouts 10, 11, 10; the flag then carries on.
    std::vector<std::size_t> counts;
    // The boards are made one after another on the same object because the choice depends on a
    // flag that each of them flips. The sizes tell the layouts apart: 12 objects mean layout 10,
    // 16 mean layout 11.
    for (int level : {12, 13, 14, 15}) {
        rig.board.clean();
        counts.push_back(rig.board.newCreate(level, false, 0).size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{12, 16, 12, 16}));
    EXPECT_TRUE(rig.board.alternation()) << "the next board above 11 takes layout 10";
}

TEST(MunchoraBoard, OneTrapFromLevelTwoAndNeverInTheLastThreeSlotsOfLayout11) {
    std::set<int> trapSlots;
    BoardRig rig(1);
    // With 120 boards from a fixed seed, both ends of the allowed range turn up, so the checks
    // below can ask for exactly 1 and 13 and not merely for values between them.
    for (int board = 1; board <= 120; ++board) {
        rig.board.clean();
        rig.board.newCreate(11, false, 0);
        int traps = 0;
        for (const auto& o : rig.board.child()) {
            const BoardPiece* p = MunchoraBoard::pieceOf(*o);
            if (p->tipe == kTrap) {
                ++traps;
                trapSlots.insert(p->slot);
            }
        }
        EXPECT_EQ(traps, 1) << "board " << board;
    }
    // The set is sorted, so its first and last elements are the lowest and highest trap slots
    // seen. Of the 16 slots, 14 to 16 must stay free of traps.
    EXPECT_EQ(*trapSlots.begin(), 1);
    EXPECT_EQ(*trapSlots.rbegin(), 13);
}

TEST(MunchoraBoard, CrackThenBurstAndRenumber) {
    BoardRig rig;
    rig.board.newCreate(3, false, 0);
    // A two-hit cookie laid by hand into slot 2, as the round would see it.
    const auto& second = rig.board.child()[1];
    rig.board.sustitute(2, second->x(), second->y(), 2, 3, 1); // picture 1 of kind 2, res 2
    ASSERT_EQ(rig.piece(2).tipe, 2);
    ASSERT_EQ(rig.piece(2).res, 2);
    const std::size_t n = rig.board.child().size();
    // A copy of the pointer, not a reference into the list: after the burst it must still name the
    // same object, which has then moved from index 2 to index 1.
    const auto third = rig.board.child()[2];

    rig.hit(2);
    EXPECT_EQ(rig.board.child()[1]->name(), "cookie2-1_slot2");
    EXPECT_EQ(rig.piece(2).id, 2);
    EXPECT_EQ(rig.piece(2).res, 1);
    // A cracked cookie is no longer changeable, which keeps it out of the trap swap.
    EXPECT_FALSE(rig.piece(2).isChangeable);
    // Only a burst counts as a tap here; a crack leaves the number at 0.
    EXPECT_EQ(rig.board.numOfTap(), 0);
    // The view's index starts at 0, so slot 2 is at 1. A replacement simply added at the end would
    // be drawn above its neighbours.
    EXPECT_EQ(rig.view->indexOf(rig.board.child()[1].get()), 1) << "the crack keeps its place in the drawing";

    rig.hit(2);
    EXPECT_EQ(rig.board.child().size(), n - 1);
    EXPECT_EQ(rig.board.numOfTap(), 1);
    EXPECT_EQ(rig.board.child()[1], third);
    EXPECT_EQ(rig.piece(2).id, 2) << "later ids drop by one";
    // The plop plays for its 300 ms, then removes itself.
    auto plop = std::dynamic_pointer_cast<engine::Sprite>(rig.view->children().back());
    // The burst adds its plop last, on top of the other objects. Holding the pointer keeps the
    // sprite alive, so that it can still be asked whether it has been removed.
    ASSERT_TRUE(plop);
    EXPECT_FLOAT_EQ(plop->xScale(), 0.5f);
    rig.runUntil(400);
    EXPECT_TRUE(plop->removed());

    // The touch handler is the round's and takes the touch.
    const auto& o = rig.board.child()[0];
    EXPECT_TRUE(rig.engine.injectTouch(engine::TouchPhase::began, o->x(), o->y()));
    EXPECT_EQ(rig.touches, 1);
}

TEST(MunchoraBoard, ClearedWhenEmptyOrOnlyTrapsStarsAndBombs) {
    BoardRig rig;
    // Emptiness has to be read from getNumObj, as check reports true only for a board that still
    // holds objects.
    EXPECT_FALSE(rig.board.check()) << "an empty board is not what check reports";
    EXPECT_EQ(rig.board.getNumObj(), 0);
    rig.board.newCreate(2, false, 0);
    EXPECT_FALSE(rig.board.check());
    // Bursts the cookies one at a time. A burst lowers the later ids, so the cookie is searched
    // for again after each one, and the loop ends when none of kinds 1 to 4 is left.
    while (rig.board.getNumObj() > 0) {
        int cookie = 0;
        for (const auto& o : rig.board.child())
            if (MunchoraBoard::pieceOf(*o)->tipe <= 4) cookie = MunchoraBoard::pieceOf(*o)->id;
        if (!cookie) break;
        // Repeats the hit on one id until the number of objects drops. The break is needed because
        // the same id may then belong to the next cookie, or to none.
        while (cookie <= rig.board.getNumObj() && rig.piece(cookie).tipe <= 4) {
            const int before = rig.board.getNumObj();
            rig.hit(cookie);
            if (rig.board.getNumObj() < before) break;
        }
    }
    EXPECT_EQ(rig.board.getNumObj(), 1);
    EXPECT_TRUE(rig.board.check()) << "the trap alone";
    rig.board.clean();
    EXPECT_EQ(rig.board.getNumObj(), 0);
}

TEST(MunchoraBoard, TrapSwapFrom20004AfterAHitOnAnyObject) {
    // The first two scores lie on either side of the swap limit. The third is above 26000, where
    // the trap slot holds a bomb, and shows that a bomb is swapped like a trap.
    for (double score : {20003.0, 20004.0, 30000.0}) {
        BoardRig rig(11);
        // The score is set before the board is made, because it decides whether the trap slot gets
        // a trap or a bomb.
        rig.score.plusScore(score);
        rig.board.newCreate(10, false, 0);
        const int trap = rig.find(score > 26000 ? kBomb : kTrap);
        ASSERT_NE(trap, 0);
        const auto trapObj = rig.board.child()[static_cast<std::size_t>(trap - 1)];
        const float tx = trapObj->x(), ty = trapObj->y();
        std::vector<std::pair<float, float>> before;
        for (const auto& o : rig.board.child())
            before.emplace_back(o->x(), o->y());
        // Picks an object other than the trap, as the swap must follow a hit elsewhere on the
        // board.
        const int cookie = trap == 1 ? 2 : 1;
        rig.hit(cookie);
        const bool moved = trapObj->x() != tx || trapObj->y() != ty;
        EXPECT_EQ(moved, score >= 20004) << score;
        if (moved) {
            // It took the place of an intact object, which took the trap's.
            int atTrapPlace = 0;
            // Exactly one object at the old place shows a true exchange: 0 would mean the trap
            // just moved, 2 that it left a copy.
            for (const auto& o : rig.board.child())
                if (o->x() == tx && o->y() == ty) ++atTrapPlace;
            EXPECT_EQ(atTrapPlace, 1);
            EXPECT_NE(MunchoraBoard::pieceOf(*trapObj)->id, 0);
        }
    }
}

TEST(MunchoraBoard, NoSwapWhenTheTrapIsTheOnlyChangeableObject) {
    BoardRig rig(3);
    // High enough for the swap to be due, yet below the bomb limit, so find(kTrap) still succeeds.
    rig.score.plusScore(25000);
    rig.board.newCreate(2, false, 0);
    // Crack every cookie but one into an unchangeable picture.
    const int trap = rig.find(kTrap);
    // Every object except the trap is replaced at its own place. The trap is then left without a
    // partner, and the hit below must not move it.
    for (int id = 1; id <= rig.board.getNumObj(); ++id) {
        if (id == trap) continue;
        const auto& o = rig.board.child()[static_cast<std::size_t>(id - 1)];
        rig.board.sustitute(id, o->x(), o->y(), 4, 4, 2);
    }
    const auto trapObj = rig.board.child()[static_cast<std::size_t>(trap - 1)];
    const float tx = trapObj->x(), ty = trapObj->y();
    rig.hit(trap == 1 ? 2 : 1);
    EXPECT_EQ(trapObj->x(), tx);
    EXPECT_EQ(trapObj->y(), ty);
}

TEST(MunchoraBoard, DownloadedPicturesOnlyWhenAllowedAndPresent) {
    const engine::testing::TempFolder folder("plk-board");
    const std::filesystem::path& docs = folder.path();
    const auto builtInCookie = std::filesystem::path(PLK_BINARY_DIR "/resources/images/munchora/objects/cookie1-1.png");
    // The campaign file is a copy of the built-in picture, so the two look alike and the path is
    // what tells which one was loaded.
    std::filesystem::copy_file(builtInCookie, docs / "obj11_77", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(PLK_BINARY_DIR "/resources/images/munchora/anim_objects/plop_anim.png",
                               docs / "EndSprite_77", std::filesystem::copy_options::overwrite_existing);

    // The cookie needs both a sponsored campaign and isDownload, while the plop needs the campaign
    // alone. The middle case separates them: a built-in cookie that bursts with the campaign's
    // plop.
    struct Case {
        bool isBrand, isDownload;
        bool campaignCookie, campaignPlop;
    } cases[] = {{true, true, true, true}, {true, false, false, true}, {false, true, false, false}};
    for (const Case& c : cases) {
        engine::EngineConfig cfg = testing::rigConfig(5);
        cfg.documentsDir = docs;
        engine::Engine e(cfg);
        SharedState st;
        st.isBrand = c.isBrand;
        st.campaignID = "77";
        ScoreCounter score(e);
        MunchoraBoard board({e, st, score, {}});
        engine::Scope scope;
        auto view = engine::addGroup(&e.stage());
        board.setGroup(view, scope);
        // Level 1 at score 0 makes kind 1 cookies alone, the kind for which obj11_77 was laid in
        // the folder.
        board.newCreate(1, c.isDownload, 0);
        const auto img = board.child()[0];
        const std::string what = std::string(c.isBrand ? "sponsored" : "built-in") + (c.isDownload ? " online" : "");
        // rfind from position 0 tests the start of the path, so this is true just for pictures
        // loaded from the documents folder.
        EXPECT_EQ(img->source().rfind(docs.string(), 0) == 0, c.campaignCookie) << what;
        // The campaign has no picture of that stage: the built-in one shows.
        board.sustitute(1, img->x(), img->y(), 2, 2, 2);
        EXPECT_NE(board.child()[0]->source().find("images/munchora/objects/cookie2-1"), std::string::npos) << what;
        // The plop follows the sponsored campaign, whatever the objects show.
        EXPECT_EQ(board.plopPicture().name,
                  c.campaignPlop ? "EndSprite_77" : "images/munchora/anim_objects/plop_anim.png")
            << what;
        scope.end();
    }
    // Without the campaign's sheet the built-in one bursts.
    std::filesystem::remove(docs / "EndSprite_77");
    // The campaign is still sponsored in this second setup, so the missing sheet is the one reason
    // for falling back. plopPicture can be asked before the board has a group.
    engine::EngineConfig cfg = testing::rigConfig(5);
    cfg.documentsDir = docs;
    engine::Engine e(cfg);
    SharedState st;
    st.isBrand = true;
    st.campaignID = "77";
    ScoreCounter score(e);
    MunchoraBoard board({e, st, score, {}});
    EXPECT_EQ(board.plopPicture().name, "images/munchora/anim_objects/plop_anim.png");
}

} // namespace
} // namespace plinkora::munchora
