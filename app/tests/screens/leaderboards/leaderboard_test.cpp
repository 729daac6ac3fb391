// The live and final leaderboards: tier colours by prize count, row backgrounds and texts,
// the name cut and match, tap events, paging across its ends, and the ways a page load fails.
#include "app/tests/support/campaign_fixture.hpp"

#include "app/screens/leaderboards/leaderboard_rules.hpp"
#include "app/screens/leaderboards/leaderboard_scene.hpp"

#include "app/ui/campaign_look.hpp"
#include "app/ui/scene_change.hpp"

#include "engine/widgets/system_ui.hpp"

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;

// For example, prizes(3) gives the ranges 3 to 10, 11 to 20 and 21 to 30, and prizes(0) gives an
// empty list.
nlohmann::json prizes(int count) {
    // Prize k covers positions 10k-9 to 10k (the first from 1 to 3, so only its start counts).
    nlohmann::json list = nlohmann::json::array();
    for (int k = 1; k <= count; ++k)
        list.push_back({{"Name", "Premio " + std::to_string(k)},
                        {"Description", "Descripción " + std::to_string(k)},
                        {"ImgRetina", "http://pictures.test/p" + std::to_string(k) + ".png"},
                        {"Range_ini", k == 1 ? 3 : 10 * k - 9},
                        {"Range_end", 10 * k}});
    return list;
}

class LeaderboardTest : public CampaignFixture {
  protected:
    // The documents are written before any app exists; each test then calls make() with its own
    // campaigns, and the app starts with the account already in place.
    void SetUp() override {
        storeEmailAccount(true);
        writeDoc("user", R"({"id":7})");
        writeDoc("token", R"({"token":"t-1"})");
    }
    // Call this first in a test: sponsored(), builtIn() and board() work on the app it makes, and
    // sponsored() also needs the campaigns it loads.
    void make(std::vector<nlohmann::json> campaigns) {
        makeApp();
        loadCampaigns(campaigns);
        storeAllPictures();
        app_->mixpanel().init();
        // Two probe rules with opposite conditions, both reading online_ when a request comes in.
        // Exactly one of them matches at any time, so a test can switch the connection off and on
        // by setting the flag, without adding rules midway.
        transport_->addRule(
            [this](const engine::RecordedRequest& r) { return online_ && r.url.find("/probe") != std::string::npos; },
            ScriptedReply::ok("ok"));
        transport_->addRule(
            [this](const engine::RecordedRequest& r) { return !online_ && r.url.find("/probe") != std::string::npos; },
            ScriptedReply::failure());
    }
    // Puts the shared state as if the campaign at this place had been picked. Places count from 1,
    // so place 1 reads campaign[0]; the campaign must be loaded already and must have an id and a
    // game, as both are read without a check.
    void sponsored(int place) {
        SharedState& s = app_->state();
        const CampaignRecord& r = s.json.campaign[static_cast<std::size_t>(place) - 1];
        s.positionTable = place;
        s.isBrand = true;
        s.isImage = true;
        s.campaignID = *r.id;
        s.actualGame = *r.typeOfGame;
        s.indexGame = r.indexGame;
    }
    void builtIn(const std::string& game, int index) {
        SharedState& s = app_->state();
        s.isBrand = false;
        s.isImage = true;
        // A built-in game's campaign id is one less than its index: index 1 gives "0".
        s.campaignID = std::to_string(index - 1);
        s.actualGame = game;
        s.indexGame = index;
    }
    bool online_ = true; // how the connectivity probe is answered
    // Null when no such scene is loaded. Of the helpers that use it, rowText copes with that,
    // while tapRow needs the board to be there.
    LeaderboardScene* board(const char* id = scene_id::leaderboard) {
        return dynamic_cast<LeaderboardScene*>(app_->scenes().loadedScene(id));
    }
    // The held GET_LEADERBOARD requests' indices.
    std::vector<std::size_t> heldPages() {
        // The indices count through all requests made so far, because that is how
        // transport_->complete() is told which one to answer.
        std::vector<std::size_t> out;
        for (std::size_t i : transport_->held())
            if (transport_->requests()[i].url.find("/leaderboard/get") != std::string::npos) out.push_back(i);
        return out;
    }
    // Answers the page load in flight with rows `from` to `to` (a name "Jugador N" each).
    void answerPage(int from, int to) {
        nlohmann::json rows = nlohmann::json::array();
        // Both ends are included. When `from` is past `to` there are no rows, and the reply is the
        // text "null" instead of an empty array: answerPage(301, 250) stands for a page beyond the
        // last player.
        for (int p = from; p <= to; ++p)
            rows.push_back({{"pos", p}, {"score", 100000 - p}, {"name", "Jugador " + std::to_string(p)}});
        answerPageWith(ScriptedReply::ok(rows.empty() ? "null" : rows.dump()));
    }
    void answerPageWith(ScriptedReply reply) {
        // The page request goes out only after the probe has been answered, so time has to pass
        // before one is held. The second run lets the board take in the reply.
        run(100);
        const auto held = heldPages();
        // Exactly one load may be in flight. This also catches a pull that should have been
        // refused, as it would leave a second request here. A failure returns from this helper but
        // not from the test that called it.
        ASSERT_EQ(held.size(), 1u);
        transport_->complete(held[0], std::move(reply));
        run(100);
    }
    std::string rowText(int index, int part, const char* id = scene_id::leaderboard) {
        // The parts of a row are 0 for the position, 1 for the name and 2 for the score. A row
        // that isn't built, or has too few parts, reads as an empty text, so a check for "-" or a
        // name fails cleanly instead of crashing.
        engine::Group* row = board(id) ? board(id)->list()->rowView(index) : nullptr;
        if (!row || static_cast<int>(row->numChildren()) <= part) return "";
        return row->child(static_cast<std::size_t>(part))->text();
    }
    // A press and release on row `index` (in view).
    void tapRow(int index, const char* id) {
        engine::Group* row = board(id)->list()->rowView(index);
        ASSERT_NE(row, nullptr);
        float x = 0, y = 0;
        // Touches are given in content coordinates, so a point inside the row is converted first;
        // the result follows the list's own place and scrolling.
        row->localToContent(160, 20, x, y);
        app_->engine().injectTouch(engine::TouchPhase::began, x, y);
        app_->engine().injectTouch(engine::TouchPhase::ended, x, y);
        run(100);
    }
    std::string lastOffsetSent() {
        const auto pages = requestsTo("/leaderboard/get");
        if (pages.empty()) return "";
        // Reads the newest request, so call it after the load that it should describe.
        const std::string& b = pages.back().body;
        const auto at = b.find("offset=");
        // Skips the 7 characters of "offset=" and takes what follows up to the next "&":
        // "offset=100&a=1" gives "100". When the offset is the last parameter, find returns npos
        // and substr stops at the end of the body.
        return at == std::string::npos ? "" : b.substr(at + 7, b.find('&', at) - at - 7);
    }
};

TEST(LeaderboardRules, TierColoursByPrizeCount) {
    // Tier (0: default colours) of positions 1 to 12, per prize count and context.
    struct Case {
        const char* what;
        bool sponsored;
        int count;
        // Entry 0 stands for position 1, hence the p - 1 where the table is read.
        std::array<int, 12> tiers;
    } cases[] = {
        {"built-in game", false, 0, {1, 2, 2, 3, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"no prizes", true, 0, {1, 2, 2, 3, 3, 0, 0, 0, 0, 0, 0, 0}},
        // A missing prize keeps its tier's defaults: tiers 2 and 3 still colour 2 to 5.
        {"one prize", true, 1, {1, 1, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"two prizes", true, 2, {1, 1, 1, 3, 3, 0, 0, 0, 0, 0, 2, 2}},
        {"three prizes", true, 3, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 2}},
        {"four prizes", true, 4, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 2}},
        {"five prizes", true, 5, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 2}},
        {"six prizes", true, 6, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedState s;
        CampaignRecord r;
        r.id = "9";
        for (const auto& p : prizes(c.count)) {
            Prize prize;
            prize.range_init = p["Range_ini"].get<double>();
            prize.range_end = p["Range_end"].get<double>();
            r.prizes.push_back(prize);
        }
        r.total_prizes = c.count;
        s.json.campaign.push_back(r);
        s.positionTable = 1;
        s.isBrand = c.sponsored;
        // With three prizes the first tier runs up to position 3, where prize 1 starts, and the
        // second begins at 11, where prize 2 starts. Positions 4 to 10 belong to no tier, and the
        // third has moved down to 21, out of this table. With two prizes the third tier still has
        // its default place, so 4 and 5 keep its colour.
        const TierBounds b = tierBounds(s);
        // A built-in game reports the default count of 3 whatever the campaign record says, while
        // a sponsored one reports its real count, even 0.
        EXPECT_EQ(b.prizeCount, c.sponsored ? c.count : 3);
        for (int p = 1; p <= 12; ++p)
            EXPECT_EQ(b.colouredTier(p), c.tiers[static_cast<std::size_t>(p - 1)]) << "position " << p;
    }
    // Tiers 4 and 5 take their colours, from their prizes, only with 4 or 5 prizes.
    SharedState s;
    // All five prizes stay in the record and just total_prizes changes. That shows that the count
    // decides, not the length of the list: position 45 lies in prize 5's range, 41 to 50, but gets
    // no colour while the count is 4. Position 35 lies in prize 4's range, 31 to 40, and is
    // coloured both times.
    CampaignRecord r;
    for (int k = 1; k <= 5; ++k) {
        Prize p;
        p.range_init = 10.0 * k - 9;
        p.range_end = 10.0 * k;
        r.prizes.push_back(p);
    }
    s.positionTable = 1;
    s.isBrand = true;
    for (const int count : {4, 5}) {
        r.total_prizes = count;
        s.json.campaign = {r};
        const TierBounds b = tierBounds(s);
        EXPECT_EQ(b.colouredTier(35), 4);
        EXPECT_EQ(b.colouredTier(45), count == 5 ? 5 : 0);
    }
}

TEST(LeaderboardRules, RowBackgroundsByOrder) {
    SharedState s;
    // The third tier and the defaults hold a pair of colours for alternating rows, the first two
    // tiers a single one. Every colour here is different, so a mix-up between them can't pass.
    const ColorSet set = [] {
        ColorSet c;
        c.first = {1, 0.8, 0};
        c.second = {0.5, 0.5, 0.5};
        c.third = {{0.6, 0, 0.2}, {0.5, 0, 0.1}};
        c.default_ = {{0.2, 0.2, 0.6}, {0.1, 0.1, 0.3}};
        return c;
    }();
    const TierBounds b; // the defaults, three prizes
    struct Case {
        double p;
        // Empty when the player has no position, in which case no row gets the white background.
        std::optional<double> player;
        engine::Color want;
    } cases[] = {
        {1, 1, {1, 1, 1, 1}},                               // the player's row over the first tier
        {1, std::nullopt, toColor(set.first)},              // tiers next
        {3, 40, toColor(set.second)},                       //
        {4, std::nullopt, toColor(set.third.even)},         // even and odd in tier 3
        {5, std::nullopt, toColor(set.third.odd)},          //
        {7, std::nullopt, toColor(set.default_.odd, 0.7f)}, // then the defaults
        {8, std::nullopt, toColor(set.default_.even, 0)},
        {8, 8, {1, 1, 1, 1}},
    };
    // Order decides: the player's row comes before any tier, and a tier before the defaults. Row 8
    // shows the difference: it is fully transparent as an even default row, but solid white when
    // the player stands at 8. Odd default rows are drawn at 0.7 opacity.
    for (const Case& c : cases)
        EXPECT_EQ(rowBackground(c.p, c.player, b, set), c.want) << "position " << c.p;
}

TEST(LeaderboardRules, NameCutMatchAndTapEvents) {
    // The cut counts bytes, and ñ takes two in UTF-8. Sixteen letters and ñ make 18 bytes, so that
    // name is kept whole before the dots. Seventeen letters and ñ make 19, with the ñ lying across
    // the limit, so the cut steps back to 17 letters instead of leaving an invalid half character.
    struct Cut {
        std::string name, shown;
    } cuts[] = {
        {"Abcdefghijklmnopq", "Abcdefghijklmnopq"},             // 17 bytes: whole
        {"Abcdefghijklmnopqr", "Abcdefghijklmnopqr..."},        // 18: "..." added
        {"Abcdefghijklmnopqrstuvwxy", "Abcdefghijklmnopqr..."}, // 25
        {"Abcdefghijklmnopñ", "Abcdefghijklmnopñ..."},          // 18 bytes ending in ñ: whole
        {"Abcdefghijklmnopqñ", "Abcdefghijklmnopq..."},         // ñ across byte 18: no half letter
    };
    for (const Cut& c : cuts)
        EXPECT_EQ(shortName(c.name), c.shown) << c.name;

    EXPECT_TRUE(namesThePlayer("Ana López", "Ana López"));
    EXPECT_TRUE(namesThePlayer("Beto", "Beto ")); // no last name: first name and a blank
    EXPECT_TRUE(namesThePlayer("Beto ", "Beto "));
    // The whole name has to match: sharing the first name isn't enough to mark a row as the
    // player's.
    EXPECT_FALSE(namesThePlayer("Ana", "Ana López"));

    // Tap events reach further than colours: with these default bounds rows 6 and 9 still report a
    // fourth and a fifth prize, though row 7 between them is drawn in the default colours.
    const TierBounds b;
    struct Tap {
        double p;
        std::optional<double> player;
        bool sponsored;
        std::optional<std::string> event;
    } taps[] = {
        {1, std::nullopt, true, "See First Prize"}, {3, std::nullopt, true, "See Second Prize"},
        {5, std::nullopt, true, "See Third Prize"}, {6, std::nullopt, true, "See Fourth Prize"},
        {9, std::nullopt, true, "See Fifth Prize"}, {10, std::nullopt, true, std::nullopt},
        {40, 40, true, "See First Prize"},          {1, std::nullopt, false, std::nullopt},
    };
    // The player's own row reports the first prize even at position 40, far below every tier. Rows
    // of a built-in game report nothing, whatever their position.
    for (const Tap& t : taps)
        EXPECT_EQ(tapEvent(t.p, t.player, b, t.sponsored), t.event) << "position " << t.p;
}

TEST_F(LeaderboardTest, RowsShowEntriesPlaceholdersAndThePlayerLegibly) {
    make({campaign("21", "Active", "munchora", {{"Prizes", prizes(3)}})});
    sponsored(1);
    // The player is known in two ways, by position "4" and by name, and the rows below split the
    // two: row 1 has the name, and row 4 has the position under a different name.
    SharedState& s = app_->state();
    s.userData.name = "Ana";
    s.userData.pos = "4";
    s.userData.score = 1234567;
    ASSERT_TRUE(enter(scene_id::leaderboard));
    // The live board starts from an empty table, unlike the final one, which keeps the rows it
    // finds.
    EXPECT_TRUE(s.users.empty());
    EXPECT_TRUE(shown("Campaña Reto 21"));
    EXPECT_TRUE(shown("TU PUNTUACIÓN"));
    EXPECT_TRUE(shown("1,234,567"));
    EXPECT_EQ(rowText(1, 1), "-"); // placeholders until the page comes
    // Position 3 is left out on purpose, so its row has to keep its placeholder while its
    // neighbours are filled. The scores come as a number and as a string, and both have to be
    // shown.
    nlohmann::json rows = nlohmann::json::array({{{"pos", 1}, {"score", 5000}, {"name", "Ana López"}},
                                                 {{"pos", 2}, {"score", "999"}, {"name", "Luis"}},
                                                 {{"pos", 4}, {"score", 12}, {"name", "Otra Persona"}}});
    answerPageWith(ScriptedReply::ok(rows.dump()));
    // The campaign's prize count is copied to the shared state as well.
    EXPECT_EQ(s.total_prizes, 3);
    EXPECT_EQ(rowText(1, 0), "1");
    EXPECT_EQ(rowText(1, 2), "5,000");
    EXPECT_EQ(rowText(2, 2), "999");
    EXPECT_EQ(rowText(3, 1), "-");
    // The player's full name matches row 1 wherever it stands; the player's own white row
    // draws its texts in the marker blue whatever its name.
    for (const int row : {1, 4}) {
        auto* name = dynamic_cast<engine::Text*>(board()->list()->rowView(row)->child(1).get());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->fill().top, kMarkerBlue) << "row " << row;
        EXPECT_EQ(name->font(), font::black);
    }
    // Row 2 is the control: neither its name nor its position is the player's, so its text stays
    // white.
    auto* other = dynamic_cast<engine::Text*>(board()->list()->rowView(2)->child(1).get());
    EXPECT_EQ(other->fill().top, (engine::Color{1, 1, 1, 1}));
    // Only the rows in view and a screenful are built, never the whole page.
    EXPECT_LT(board()->list()->builtRowCount(), 25);
}

TEST_F(LeaderboardTest, PagingForwardAndBackAcrossTheLastOffset) {
    make({campaign("21", "Active", "munchora")});
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::leaderboard));
    answerPage(1, 100);
    LeaderboardScene* lb = board();
    EXPECT_EQ(lastOffsetSent(), "0");
    // At the first page "up" loads the first page again.
    lb->tableViewReload("up");
    answerPage(1, 100);
    EXPECT_EQ(lastOffsetSent(), "0");
    // The ranking ends at player 250: page 1 brings 101 to 200, page 2 brings 201 to 250, and from
    // page 3 on the start is past the end, so the reply is "null". Paging goes on over these empty
    // pages up to offset 1000.
    for (int page = 1; page <= 10; ++page) {
        lb->tableViewReload("down");
        EXPECT_TRUE(lb->busy());
        EXPECT_TRUE(ui_->activityIndicatorShown());
        // If this second pull were let through, two requests would be held and the count in
        // answerPageWith would fail.
        lb->tableViewReload("down"); // refused while busy
        answerPage(page * 100 + 1, std::min(page * 100 + 100, 250));
        EXPECT_EQ(lastOffsetSent(), std::to_string(page * 100));
        EXPECT_EQ(lb->shownOffset(), page * 100);
        EXPECT_FALSE(lb->busy());
        // Row numbers follow the offset and not the reply, so an empty page is numbered too: the
        // first row of page 10 reads "1001".
        EXPECT_EQ(rowText(1, 0), std::to_string(page * 100 + 1));
        EXPECT_EQ(app_->state().limit, 100);
    }
    // A page past the last player shows placeholders; nothing past offset 1000.
    EXPECT_EQ(rowText(1, 1), "-");
    // The count is taken before the pull at the last offset; the run after it gives a request time
    // to show up if one were sent by mistake.
    const std::size_t sent = requestCount("/leaderboard/get");
    lb->tableViewReload("down");
    run(200);
    EXPECT_EQ(requestCount("/leaderboard/get"), sent);
    EXPECT_FALSE(lb->busy());
    lb->tableViewReload("up");
    answerPage(901, 1000);
    EXPECT_EQ(lb->shownOffset(), 900);
    // A newly loaded page starts at its top, whatever the scroll position was before.
    EXPECT_EQ(lb->list()->contentY(), 0);
}

TEST_F(LeaderboardTest, AFailedProbeOrPageLoadKeepsThePageShown) {
    make({campaign("21", "Active", "munchora")});
    builtIn("munchora", 1);
    ASSERT_TRUE(enter(scene_id::leaderboard));
    answerPage(1, 100);
    LeaderboardScene* lb = board();
    struct Case {
        const char* what;
        std::function<void()> fail;
        bool alert;
    } cases[] = {
        {"probe", [&] { online_ = false; }, true},
        {"transport", [&] { answerPageWith(ScriptedReply::failure()); }, false},
        {"error page", [&] { answerPageWith(ScriptedReply::ok("<html>500</html>", 500)); }, false},
        {"odd reply", [&] { answerPageWith(ScriptedReply::ok(R"({"oops":1})")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The moment of failure differs: the connection has to be cut before the pull so that the
        // probe fails, while the other cases need the pull first, so that there is a held page
        // request to answer badly.
        if (c.alert) c.fail();
        lb->tableViewReload("down");
        if (!c.alert) c.fail();
        run(300);
        EXPECT_FALSE(lb->busy());
        EXPECT_FALSE(ui_->activityIndicatorShown());
        // The requested offset has to fall back together with the shown one. If it stayed at 100
        // after a failure, the next pull down would ask for 200 and skip a page.
        EXPECT_EQ(lb->pageOffset(), 0);
        EXPECT_EQ(lb->shownOffset(), 0);
        EXPECT_EQ(rowText(1, 1), "Jugador 1");
        EXPECT_EQ(app_->api().isDoneTFailed, false);
        // Only a failed probe tells the player; the failed page loads end quietly. The alert is
        // closed and the connection restored here, or the next case would start offline.
        if (c.alert) {
            const auto alert = ui_->alerts().current();
            ASSERT_TRUE(alert.has_value());
            EXPECT_EQ(alert->title, "Error de Conexión");
            EXPECT_EQ(alert->text, ".");
            EXPECT_TRUE(ui_->alerts().press("OK"));
            online_ = true;
        }
    }
    // The next pull loads as usual.
    lb->tableViewReload("down");
    // After four failed pulls the next one still brings offset 100, so none of them moved the page
    // on.
    answerPage(101, 200);
    EXPECT_EQ(lb->shownOffset(), 100);
}

TEST_F(LeaderboardTest, TheFinalLeaderboardKeepsItsRowsUntilRowsArrive) {
    make({campaign("22", "Ended", "blipdash", {{"Prizes", prizes(1)}})});
    sponsored(1);
    // The row stored next must be there before the scene is entered, because it stands for rows
    // that an earlier screen has already loaded.
    SharedState& s = app_->state();
    // The campaign loader's first page.
    s.users[1] = LeaderboardRow{1, 50, "Del cargador"};
    ASSERT_TRUE(enter(scene_id::finalLeaderboard, changeWith("fade", 800, 3)));
    EXPECT_EQ(rowText(1, 1, scene_id::finalLeaderboard), "Del cargador");
    // The final board offers the way back in place of the menu button.
    EXPECT_EQ(named("menu_button_normal"), nullptr);
    EXPECT_NE(named("btn_regresar_normal"), nullptr);
    // A failure leaves them; a "null" page too; rows replace them.
    answerPageWith(ScriptedReply::failure());
    EXPECT_EQ(s.users.size(), 1u);
    board(scene_id::finalLeaderboard)->tableViewReload("down");
    answerPageWith(ScriptedReply::ok("null"));
    // On this board an empty page doesn't clear the table, so the player never loses the final
    // result to a page without rows.
    EXPECT_EQ(s.users.size(), 1u);
    board(scene_id::finalLeaderboard)->tableViewReload("up");
    answerPageWith(ScriptedReply::ok(R"([{"pos":2,"score":7,"name":"Nuevo"}])"));
    ASSERT_EQ(s.users.size(), 1u);
    // The new page replaces the table and isn't merged into it: position 1 from before is gone and
    // position 2 is the single entry.
    EXPECT_EQ(s.users.begin()->first, 2);
    // Row taps of an ended campaign report their tiers.
    tapRow(2, scene_id::finalLeaderboard);
    EXPECT_EQ(eventCount("See First Prize"), 1u); // one prize: tier 1 up to position 3
}

} // namespace
} // namespace plinkora::testing
