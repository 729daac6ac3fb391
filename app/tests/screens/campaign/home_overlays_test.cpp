// The overlays of the campaign home over the real home: the life shop (its packs by
// platform, purchases through the store, one PLUS_LIFE per pack also after the shop closed,
// the store set up once, no store here) and the gift doors (their timings, one pick, two with
// a completed video, the taps that grant nothing, closing during the reveal, a late reply,
// each downloaded picture falling back on its own, no gift record), each refreshing the home's
// lives figure when it closes.
#include "app/tests/support/campaign_fixture.hpp"

#include "app/overlays/gift_doors.hpp"
#include "app/screens/campaign/home_campaign_scene.hpp"

#include "engine/platform/ads.hpp"
#include "engine/platform/store.hpp"
#include "engine/widgets/system_ui.hpp"

#include <fstream>

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;
using StoreAnswer = engine::StoreControl::Answer;
using AdAnswer = engine::AdControl::Answer;

class HomeOverlaysTest : public CampaignFixture {
  protected:
    void SetUp() override {
        storeEmailAccount(true);
        writeDoc("user", R"({"id":7})");
        writeDoc("token", R"({"token":"t-1"})");
    }
    // A sponsored campaign of one game, current in the brand look.
    App& make(nlohmann::json extra, const char* platform = "Android") {
        App& app = makeApp(platform);
        loadCampaigns({campaign("41", "Active", "munchora", std::move(extra))});
        storeAllPictures();
        app.mixpanel().init();
        SharedState& s = app.state();
        s.positionTable = 1;
        s.isBrand = true;
        s.isImage = true;
        s.campaignID = "41";
        s.actualGame = "munchora";
        s.indexGame = 1;
        return app;
    }
    engine::FakeStore& store() { return dynamic_cast<engine::FakeStore&>(app_->store()); }
    engine::FakeRewardedVideo& ads() { return dynamic_cast<engine::FakeRewardedVideo&>(app_->ads()); }
    std::string overlay() { return app_->scenes().overlayId(); }
    std::string livesText() {
        auto* t = named("lives_figure");
        return t ? t->text() : "";
    }
    bool tap(const std::string& name) {
        const bool ok = tapNamed(app_->engine(), name);
        app_->engine().runFrames(2);
        return ok;
    }
    std::vector<engine::RecordedRequest> plusLives() const { return requestsTo("/user/plus"); }
    static bool carries(const engine::RecordedRequest& r, const std::string& field) {
        return ("&" + r.body + "&").find("&" + field + "&") != std::string::npos;
    }
    // Answers the oldest held PLUS_LIFE with `lives`.
    void answerPlus(int lives) {
        for (const std::size_t i : transport_->held())
            if (transport_->requests()[i].url.find("/user/plus") != std::string::npos) {
                ASSERT_TRUE(transport_->complete(i, ScriptedReply::ok(std::to_string(lives))));
                app_->engine().runFrames(3);
                return;
            }
        FAIL() << "no PLUS_LIFE held";
    }
    int counter(const std::string& key) { return app_->mixpanel().counters().value(key, 0); }
};

// ---- the life shop ----

class LifeShopTest : public HomeOverlaysTest {
  protected:
    // The home with purchases on, then its lives button.
    void openShop(const char* platform, int lives = 2) {
        make({{"Purchases_button", true}, {"Doors_button", false}}, platform);
        app_->state().lives = lives;
        ASSERT_TRUE(enter(scene_id::homeCampaign));
        ASSERT_TRUE(tap("btn_buylives_normal"));
        run(400);
        ASSERT_EQ(overlay(), scene_id::lifeShop);
    }
    // Lets the store's 200 ms pass and answers the oldest purchase.
    void answerStore(StoreAnswer answer) {
        run(250);
        ASSERT_TRUE(store().answerPurchase(answer));
        app_->engine().runFrames(3);
    }
};

TEST_F(LifeShopTest, PacksByPlatform) {
    struct Row {
        const char* platform;
        std::vector<std::string> prices;
        std::vector<std::string> products; // bought by packs 1 to 4; none where no store exists
    };
    const std::vector<Row> rows = {
        {"Android", {"$13 mxn", "$26 mxn", "$49 mxn", "$79 mxn"}, {"1", "10", "20", "40"}},
        {"iOS", {"$17 mxn", "$35 mxn", "$49 mxn", "$69 mxn"}, {"1_", "2", "3", "4"}},
        {"iPhone OS", {"$17 mxn", "$35 mxn", "$49 mxn", "$69 mxn"}, {"1_", "2", "3", "4"}},
        {"Linux", {"$17 mxn", "$35 mxn", "$49 mxn", "$69 mxn"}, {}},
    };
    const int shopLives[] = {1, 3, 5, 10};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.platform);
        openShop(r.platform);
        const bool hasStore = !r.products.empty();
        if (!hasStore) {
            // The store's notice at the first showing, and again at every press.
            ASSERT_TRUE(ui_->alerts().current());
            EXPECT_EQ(ui_->alerts().current()->title, "Notice");
            ASSERT_TRUE(ui_->alerts().press("OK"));
        }
        EXPECT_TRUE(shown("COMPRA TIEMPO Y AUMENTA \tTU SCORE MÁS RAPIDO"));
        for (int pack = 1; pack <= 4; ++pack) {
            SCOPED_TRACE(pack);
            EXPECT_EQ(named("price_" + std::to_string(pack))->text(), r.prices[static_cast<std::size_t>(pack - 1)]);
            ASSERT_TRUE(tap(std::to_string(pack)));
            EXPECT_EQ(counter("Select Life " + std::to_string(pack) + " Game"), 1);
            if (!hasStore) {
                ASSERT_TRUE(ui_->alerts().current());
                EXPECT_EQ(ui_->alerts().current()->title, "Notice");
                ASSERT_TRUE(ui_->alerts().press("OK"));
                run(300);
                continue;
            }
            answerStore(StoreAnswer::approve);
            ASSERT_EQ(store().purchases().size(), static_cast<std::size_t>(pack));
            EXPECT_EQ(store().purchases().back(),
                      std::vector<std::string>{r.products[static_cast<std::size_t>(pack - 1)]});
            ASSERT_EQ(plusLives().size(), static_cast<std::size_t>(pack));
            EXPECT_TRUE(carries(plusLives().back(), "lives=" + std::to_string(shopLives[pack - 1])));
            EXPECT_TRUE(carries(plusLives().back(), "livesEnabled="));
            answerPlus(10 + pack);
        }
        if (!hasStore) {
            EXPECT_TRUE(store().purchases().empty());
            EXPECT_TRUE(plusLives().empty());
        }
        // The shop stays up through it all, and its back button closes it.
        EXPECT_EQ(overlay(), scene_id::lifeShop);
        ASSERT_TRUE(tap("shop_back"));
        run(300);
        EXPECT_EQ(overlay(), "");
        EXPECT_EQ(livesText(), hasStore ? "x21" : "x2"); // 2 and the packs' 1 + 3 + 5 + 10
    }
}

TEST_F(LifeShopTest, TwoPacksInOneVisitBothCountAndTheStoreIsSetUpOnce) {
    openShop("iOS", 0);
    // The store's indicator takes every touch while it asks; the next pack is bought after.
    ASSERT_TRUE(tap("2"));
    answerStore(StoreAnswer::approve);
    ASSERT_TRUE(tap("3"));
    answerStore(StoreAnswer::approve);
    // One PLUS_LIFE at a time, each with its own pack's lives.
    ASSERT_EQ(plusLives().size(), 1u);
    EXPECT_TRUE(carries(plusLives()[0], "lives=3"));
    answerPlus(3);
    ASSERT_EQ(plusLives().size(), 2u);
    EXPECT_TRUE(carries(plusLives()[1], "lives=5"));
    answerPlus(8);
    EXPECT_EQ(app_->state().lives, 8);
    ASSERT_TRUE(tap("shop_back"));
    run(300);
    EXPECT_EQ(livesText(), "x8");
    // A second visit sets nothing up again.
    ASSERT_TRUE(tap("btn_buylives_normal"));
    run(400);
    ASSERT_EQ(overlay(), scene_id::lifeShop);
    EXPECT_EQ(store().inits().size(), 1u);
}

TEST_F(LifeShopTest, APurchaseCompletingAfterTheShopClosedIsStillGrantedOnce) {
    openShop("Android", 1);
    // Closed while the store still asks (as when the home is left under it), then charged.
    ASSERT_TRUE(tap("3"));
    run(250);
    app_->scenes().closeOverlay();
    run(300);
    ASSERT_EQ(overlay(), "");
    EXPECT_EQ(livesText(), "x1"); // nothing granted yet
    ASSERT_TRUE(store().answerPurchase(StoreAnswer::approve));
    app_->engine().runFrames(3);
    ASSERT_EQ(plusLives().size(), 1u);
    EXPECT_TRUE(carries(plusLives()[0], "lives=5"));
    answerPlus(6);
    EXPECT_EQ(app_->state().lives, 6);
    EXPECT_EQ(app_->state().livesCampaign, 6);
    run(2000);
    EXPECT_EQ(plusLives().size(), 1u);
    // Closed once charged, before the backend answers: granted when the reply comes.
    ASSERT_TRUE(tap("btn_buylives_normal"));
    run(400);
    ASSERT_TRUE(tap("2"));
    answerStore(StoreAnswer::approve);
    ASSERT_EQ(plusLives().size(), 2u);
    ASSERT_TRUE(tap("shop_back"));
    run(300);
    ASSERT_EQ(overlay(), "");
    answerPlus(9);
    EXPECT_EQ(app_->state().lives, 9);
    EXPECT_EQ(plusLives().size(), 2u);
    // A cancelled purchase leaves nothing waiting that a later one could set off twice.
    ASSERT_TRUE(tap("btn_buylives_normal"));
    run(400);
    ASSERT_TRUE(tap("1"));
    answerStore(StoreAnswer::cancel);
    ASSERT_TRUE(tap("4"));
    answerStore(StoreAnswer::approve);
    ASSERT_EQ(plusLives().size(), 3u);
    EXPECT_TRUE(carries(plusLives()[2], "lives=10"));
    answerPlus(19);
    run(1000);
    EXPECT_EQ(plusLives().size(), 3u);
}

// ---- the gift doors ----

class GiftDoorsTest : public HomeOverlaysTest {
  protected:
    static nlohmann::json doors(nlohmann::json record) {
        nlohmann::json extra = {{"Purchases_button", false}, {"Doors_button", true}, {"Codes_button", false}};
        if (!record.is_null()) extra["GiftDoors"] = std::move(record);
        return extra;
    }
    static nlohmann::json record(nlohmann::json doorsIsVideo) {
        nlohmann::json r = {{"primerPremio", 1}, {"segundoPremio", 2}, {"id", "41"}};
        if (!doorsIsVideo.is_null()) r["doors_isVideo"] = std::move(doorsIsVideo);
        return r;
    }
    // The home with the doors due; true once the doors are up. `shownAt` is when they showed.
    bool openDoors(nlohmann::json extra, int lives = 2) {
        make(std::move(extra));
        SharedState& s = app_->state();
        s.showGifts = true;
        s.lives = s.livesCampaign = lives;
        // The doors are shown in the frame the home opens them.
        app_->scenes().changeScene(scene_id::homeCampaign);
        for (int f = 0; f < 100 && overlay() != scene_id::giftDoors; ++f)
            app_->engine().frame();
        shownAt_ = app_->engine().clock().now();
        return overlay() == scene_id::giftDoors;
    }
    GiftDoorsOverlay* doorsUp() { return dynamic_cast<GiftDoorsOverlay*>(app_->scenes().overlay()); }
    // Runs until `ms` after the doors showed.
    void runTo(std::int64_t ms) {
        const std::int64_t now = app_->engine().clock().now() - shownAt_;
        if (ms > now) run(ms - now);
    }
    void watchVideo(AdAnswer answer) {
        ASSERT_TRUE(ads().answerAd(answer));
        app_->engine().runFrames(3);
    }
    std::int64_t shownAt_ = 0;
};

TEST_F(GiftDoorsTest, TheDoorsTakeNoPickBeforeTheShuffleEnds) {
    ASSERT_TRUE(openDoors(doors(record(true))));
    ASSERT_TRUE(doorsUp());
    for (std::int64_t at : {1000, 3000, 5300}) {
        SCOPED_TRACE(at);
        runTo(at);
        EXPECT_FALSE(doorsUp()->doorsListen());
        ASSERT_TRUE(tap("dos"));
        EXPECT_TRUE(plusLives().empty());
    }
    // The prizes showed behind the fading doors, then went before the shuffle.
    runTo(5600);
    EXPECT_TRUE(doorsUp()->doorsListen());
    EXPECT_FALSE(named("prize_dos")->visible());
    ASSERT_TRUE(tap("dos"));
    ASSERT_EQ(plusLives().size(), 1u);
    EXPECT_TRUE(carries(plusLives()[0], "lives=1"));
    EXPECT_TRUE(carries(plusLives()[0], "livesEnabled=false"));
    EXPECT_EQ(doorsUp()->pickNumber(), 2);
}

TEST_F(GiftDoorsTest, OnePickWithoutVideoGrantsTheFirstPrizeAndCloses) {
    struct Case {
        const char* what;
        nlohmann::json doorsIsVideo;
        bool closes;
    } cases[] = {{"doors_isVideo false", false, true}, {"doors_isVideo unset", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openDoors(doors(record(c.doorsIsVideo)), 2));
        EXPECT_EQ(named("video_button"), nullptr);
        runTo(5600);
        ASSERT_TRUE(tap("tres"));
        // A quick second tap, on the door picked or another, grants nothing.
        ASSERT_TRUE(tap("tres"));
        ASSERT_TRUE(tap("uno"));
        ASSERT_EQ(plusLives().size(), 1u);
        EXPECT_TRUE(carries(plusLives()[0], "lives=1"));
        EXPECT_TRUE(named("first_pick")->visible());
        answerPlus(3);
        run(500 + 200 + 100); // the picked door's fade, then the close
        if (!c.closes) {
            // Nothing left to pick and no video: only the back button closes.
            ASSERT_EQ(overlay(), scene_id::giftDoors);
            EXPECT_FALSE(doorsUp()->doorTakesPick(0));
            ASSERT_TRUE(tap("back_button"));
            run(300);
        }
        EXPECT_EQ(overlay(), "");
        EXPECT_EQ(livesText(), "x3"); // the home counts `livesCampaign` as it now stands
        EXPECT_EQ(app_->state().isViewGifts, "");
        EXPECT_FALSE(app_->api().isPlus);
        EXPECT_EQ(plusLives().size(), 1u);
    }
}

TEST_F(GiftDoorsTest, TwoPicksWithACompletedVideo) {
    ASSERT_TRUE(openDoors(doors(record(true))));
    ASSERT_TRUE(named("video_button"));
    EXPECT_FALSE(doorsUp()->videoButton()->isEnabled());
    runTo(5600);
    ASSERT_TRUE(tap("uno"));
    ASSERT_EQ(plusLives().size(), 1u);
    answerPlus(3);
    run(800);
    ASSERT_EQ(overlay(), scene_id::giftDoors);
    EXPECT_TRUE(doorsUp()->videoButton()->isEnabled());
    ASSERT_TRUE(tap("dos")); // no second pick before the video
    EXPECT_EQ(plusLives().size(), 1u);

    // No ad cached yet: the press asks for one and shows nothing.
    ASSERT_TRUE(tap("video_button"));
    EXPECT_TRUE(ads().shows().empty());
    ads().makeAdReady();
    app_->engine().runFrames(2);
    ASSERT_TRUE(tap("video_button"));
    ASSERT_EQ(ads().shows().size(), 1u);
    EXPECT_EQ(counter("Ads Show"), 1);
    // One not watched to the end grants nothing, and the button stays for another try.
    watchVideo(AdAnswer::skip);
    ASSERT_TRUE(tap("dos"));
    EXPECT_EQ(plusLives().size(), 1u);
    EXPECT_TRUE(doorsUp()->videoButton()->isEnabled());
    ads().makeAdReady();
    app_->engine().runFrames(2);
    ASSERT_TRUE(tap("video_button"));
    watchVideo(AdAnswer::complete);
    EXPECT_EQ(counter("Ads View"), 1);
    EXPECT_FALSE(doorsUp()->videoButton()->isEnabled());
    EXPECT_FALSE(doorsUp()->doorTakesPick(0)); // the door picked first stays picked
    EXPECT_TRUE(doorsUp()->doorTakesPick(1));

    ASSERT_TRUE(tap("dos"));
    ASSERT_TRUE(tap("tres"));
    ASSERT_EQ(plusLives().size(), 2u);
    EXPECT_TRUE(carries(plusLives()[1], "lives=2"));
    EXPECT_TRUE(carries(plusLives()[1], "livesEnabled=false"));
    EXPECT_TRUE(named("second_pick")->visible());
    run(800);
    EXPECT_EQ(overlay(), "");
    // The reply came after the doors closed: their poller still takes its flag back, and
    // the home shows the new count at its next refresh.
    EXPECT_EQ(livesText(), "x3");
    answerPlus(5);
    EXPECT_FALSE(app_->api().isPlus);
    EXPECT_EQ(app_->state().livesCampaign, 5);
}

TEST_F(GiftDoorsTest, ClosingDuringTheRevealLeavesNothingRunningAndGrantsNothing) {
    ASSERT_TRUE(openDoors(doors(record(true))));
    engine::Engine& e = app_->engine();
    runTo(2500); // the doors are fading
    ASSERT_GT(e.transitions().count(), 0u);
    ASSERT_TRUE(tap("back_button"));
    run(300);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(e.transitions().count(), 0u);
    const std::size_t timers = e.timers().count();
    run(10000);
    EXPECT_TRUE(plusLives().empty());
    EXPECT_LE(e.timers().count(), timers);
    EXPECT_FALSE(app_->audio().playing(kGiftSoundChannel));
    EXPECT_EQ(app_->state().isViewGifts, "");
}

TEST_F(GiftDoorsTest, APurchaseAfterAPickIsTheCoordinatorsAndCarriesNoGiftMark) {
    // Doors and purchases both on: a pick whose reply never comes, then a pack bought.
    ASSERT_TRUE(openDoors({{"Purchases_button", true}, {"Doors_button", true}, {"GiftDoors", record(false)}}, 1));
    runTo(5600);
    ASSERT_TRUE(tap("uno"));
    run(800);
    ASSERT_EQ(overlay(), "");
    ASSERT_TRUE(tap("btn_buylives_normal"));
    run(400);
    ASSERT_TRUE(tap("2"));
    run(250);
    ASSERT_TRUE(store().answerPurchase(StoreAnswer::approve));
    app_->engine().runFrames(3);
    ASSERT_EQ(plusLives().size(), 2u);
    EXPECT_TRUE(carries(plusLives()[1], "lives=3"));
    EXPECT_TRUE(carries(plusLives()[1], "livesEnabled=")); // no longer "false"
    // The purchase's reply is the purchase's: the pick's wait does not take it.
    std::optional<std::size_t> purchaseRequest;
    for (const std::size_t i : transport_->held())
        if (transport_->requests()[i].url.find("/user/plus") != std::string::npos) purchaseRequest = i;
    ASSERT_TRUE(purchaseRequest);
    ASSERT_TRUE(transport_->complete(*purchaseRequest, ScriptedReply::ok("4")));
    app_->engine().runFrames(3);
    EXPECT_EQ(app_->state().lives, 4);
    ASSERT_TRUE(tap("shop_back"));
    run(300);
    EXPECT_EQ(livesText(), "x4"); // 1, and the pack's 3
}

TEST_F(GiftDoorsTest, EachDownloadedPictureFallsBackOnItsOwn) {
    // The sponsor's door and second prize are there; its board, other prizes and video button
    // are not, nor a file that cannot be drawn for the first prize.
    struct Case {
        const char* what;
        bool brand;
    } cases[] = {{"brand look", true}, {"game look", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(doors(record(true)));
        storePicture("doors_img_41");
        storePicture("second_gift_41");
        std::ofstream(root_ / "docs" / "first_gift_41", std::ios::binary) << "<html>not a picture</html>";
        SharedState& s = app_->state();
        s.isImage = c.brand;
        s.showGifts = true;
        ASSERT_TRUE(enter(scene_id::homeCampaign));
        ASSERT_EQ(overlay(), scene_id::giftDoors);
        // Whether the picture named `name` is drawn from the file that `part` names.
        auto from = [this](const std::string& name, const std::string& part) {
            auto* i = dynamic_cast<engine::Image*>(named(name));
            return i && i->source().find(part) != std::string::npos;
        };
        const std::string door = c.brand ? "docs/doors_img_41" : "6_show_gift/regalo";
        for (const char* d : {"uno", "dos", "tres"})
            EXPECT_TRUE(from(d, door)) << d;
        EXPECT_TRUE(from("prize_dos", c.brand ? "docs/second_gift_41" : "6_show_gift/1_vida"));
        EXPECT_TRUE(from("prize_uno", "6_show_gift/1_vida"));
        EXPECT_TRUE(from("prize_tres", "6_show_gift/1_vida"));
        EXPECT_TRUE(from("door_back", "6_show_gift/fondo"));
        ASSERT_TRUE(named("video_button"));
    }
}

TEST_F(GiftDoorsTest, WithoutAGiftRecordTheDoorsGrantNothing) {
    // The home does not open them (its own test); opened all the same, they close at once.
    make(doors(nullptr));
    app_->state().showGifts = true;
    ASSERT_TRUE(enter(scene_id::homeCampaign));
    EXPECT_EQ(overlay(), "");
    LogCapture log;
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = 350;
    o.isModal = true;
    app_->scenes().openOverlay(scene_id::giftDoors, o);
    run(1000);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(log.count("script/overlay/show_gift: the campaign has no gift record; closed"), 1);
    run(6000);
    EXPECT_TRUE(plusLives().empty());
}

} // namespace
} // namespace plinkora::testing
