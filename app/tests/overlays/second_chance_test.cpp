// The second-chance card: its layout by the campaign's offers, markers, counters and lives
// line; the end buttons with their probe; the share, code, buy-time and video offers with
// their grants and failures; a grant once the score send has started; the back key.
#include "app/tests/overlays/overlay_fixture.hpp"

#include "app/core/campaign_store.hpp"
#include "app/overlays/redeem_code_offer.hpp"
#include "app/overlays/second_chance.hpp"
#include "app/overlays/second_chance_rules.hpp"

#include "engine/widgets/button.hpp"

#include <fstream>

namespace plinkora::testing {
namespace {

using engine::ScriptedReply;
using Offers = std::vector<PlacedOffer>;

// ---- The rules on their own ----

TEST(SecondChanceLayout, EverySwitchCombinationHasItsOneOrderedRow) {
    const Offer S = Offer::share, V = Offer::video, B = Offer::buy, C = Offer::code;
    // The four switches stand in the order the offers appear in, from left to right. The expected
    // row pairs each offer with its place as a fraction of the view width.
    struct Row {
        OptFlag share, video, buy, code;
        Offers want;
    };
    const OptFlag on = true, off = false, none = std::nullopt;
    // The first sixteen rows are the 2 x 2 x 2 x 2 combinations. The places depend on how many
    // offers are on, not on which: one sits at 0.5, two at 0.3 and 0.66, three at 0.22, 0.5 and
    // 0.78, four at 0.16, 0.39, 0.61 and 0.84. With video and code on, video takes 0.3 and code
    // 0.66.
    const std::vector<Row> rows = {
        {off, off, off, off, {}},
        {on, off, off, off, {{S, 0.5f}}},
        {off, on, off, off, {{V, 0.5f}}},
        {off, off, on, off, {{B, 0.5f}}},
        {off, off, off, on, {{C, 0.5f}}},
        {on, on, off, off, {{S, 0.3f}, {V, 0.66f}}},
        {on, off, on, off, {{S, 0.3f}, {B, 0.66f}}},
        {on, off, off, on, {{S, 0.3f}, {C, 0.66f}}},
        {off, on, on, off, {{V, 0.3f}, {B, 0.66f}}},
        {off, on, off, on, {{V, 0.3f}, {C, 0.66f}}},
        {off, off, on, on, {{B, 0.3f}, {C, 0.66f}}},
        {on, on, on, off, {{S, 0.22f}, {V, 0.5f}, {B, 0.78f}}},
        {on, on, off, on, {{S, 0.22f}, {V, 0.5f}, {C, 0.78f}}},
        {on, off, on, on, {{S, 0.22f}, {B, 0.5f}, {C, 0.78f}}},
        {off, on, on, on, {{V, 0.22f}, {B, 0.5f}, {C, 0.78f}}},
        {on, on, on, on, {{S, 0.16f}, {V, 0.39f}, {B, 0.61f}, {C, 0.84f}}},
        // An absent switch counts as off.
        {none, none, none, none, {}},
        {on, none, on, none, {{S, 0.3f}, {B, 0.66f}}},
        {none, on, none, on, {{V, 0.3f}, {C, 0.66f}}},
    };
    for (const Row& r : rows) {
        CampaignRecord c;
        c.isSharesButton = r.share;
        c.isVideoButton = r.video;
        c.isPurchaseButton = r.buy;
        c.isCodeButton = r.code;
        // The vectors are compared whole, so the order counts and each fraction must be the same
        // float value, not merely a near one.
        EXPECT_EQ(placeOffers(&c), r.want)
            << r.share.value_or(false) << r.video.value_or(false) << r.buy.value_or(false) << r.code.value_or(false);
    }
    // A null record is valid input and differs from a record with no switches set: it gives share,
    // video and buy, while the empty record gives no offers at all.
    EXPECT_EQ(placeOffers(nullptr), (Offers{{S, 0.22f}, {V, 0.5f}, {B, 0.78f}})) << "play without a campaign";
}

TEST(SecondChanceLayout, MarkersFollowTheGamesAllowances) {
    struct Row {
        const char* what;
        // Changes one field of a fresh SharedState, so each row shows what that field does against
        // the defaults; the open rows for share and video change nothing.
        std::function<void(SharedState&)> set;
        Offer offer;
        const char* picture;
        bool usedUp;
    };
    // The buy marker counts down as continues are used: buyNum 0 shows heart3, 1 shows heart2, 2
    // shows heart1. The last row sets buyCount alone, which shows that heart0 and the used-up mark
    // follow that flag and not the number. The other offers have just an on and an off picture.
    const std::vector<Row> rows = {
        {"share open", [](SharedState&) {}, Offer::share, "heart_on@2x.png", false},
        {"share closed", [](SharedState& s) { s.shareCount = true; }, Offer::share, "heart_off@2x.png", true},
        {"video open", [](SharedState&) {}, Offer::video, "heart_on@2x.png", false},
        {"video watched", [](SharedState& s) { s.adsCount = true; }, Offer::video, "heart_off@2x.png", true},
        {"code open", [](SharedState& s) { s.codeCount = false; }, Offer::code, "heart_on@2x.png", false},
        {"code used", [](SharedState& s) { s.codeCount = true; }, Offer::code, "heart_off@2x.png", true},
        {"no continue yet", [](SharedState& s) { s.buyNum = 0; }, Offer::buy, "heart3@2x.png", false},
        {"one continue", [](SharedState& s) { s.buyNum = 1; }, Offer::buy, "heart2@2x.png", false},
        {"two continues", [](SharedState& s) { s.buyNum = 2; }, Offer::buy, "heart1@2x.png", false},
        {"continues used up", [](SharedState& s) { s.buyCount = true; }, Offer::buy, "heart0@2x.png", true},
    };
    for (const Row& r : rows) {
        SharedState s;
        r.set(s);
        const OfferMarker m = offerMarker(r.offer, s);
        EXPECT_EQ(m.picture, r.picture) << r.what;
        EXPECT_EQ(m.usedUp, r.usedUp) << r.what;
    }
}

TEST(SecondChanceLayout, ShareCountersAndLivesFigure) {
    // A cooldown of 0 leaves the bare title, without a "0s" behind it. The run of spaces before
    // 12s is part of the expected text.
    EXPECT_EQ(shareCountersTitle(0), "SHARES RESTANTES:");
    EXPECT_EQ(shareCountersTitle(12), "SHARES RESTANTES:        12s");

    SharedState s;
    // 249 is the highest campaign figure that still gets a badge, one below the 250 that counts as
    // unlimited.
    s.shareForCampaign = 249;
    s.shareForDay = 0;
    s.shareForGame = 3;
    // shareBadges also writes to the state it is given. With shareForDay at 0 it lowers
    // shareForGame from 3 to 0, so the game's badge reads x0 and the caller finds the changed
    // value afterwards. The order of the result is campaign, day, game.
    auto badges = shareBadges(s, "f/");
    ASSERT_EQ(badges.size(), 3u);
    EXPECT_EQ(badges[0].count, "x249");
    EXPECT_EQ(badges[0].picture, "images/blipdash/overlay/4_game_over_share_and_buy/campana@2x.png");
    EXPECT_EQ(badges[1].caption, "Por día");
    EXPECT_EQ(badges[2].count, "x0") << "no shares left today";
    EXPECT_EQ(s.shareForGame, 0);
    // 250 is the limit itself and 300 lies above it; both badges drop out, and the game's badge
    // moves to index 0.
    s.shareForCampaign = 250;
    s.shareForDay = 300;
    s.shareForGame = 2;
    badges = shareBadges(s, "f/");
    ASSERT_EQ(badges.size(), 1u) << "250 or more is unlimited";
    EXPECT_EQ(badges[0].caption, "Por juego");

    struct Flags {
        bool isIAP, isDoors, isCodes;
        int want;
    };
    // The account's lives are 3 and the campaign's 7, so the figure tells which one was read.
    // isCodes alone gives 7, adding isIAP to it gives 3, and adding isDoors as well gives 7 again;
    // with isCodes off, the rows here give 3.
    for (const Flags& f : std::vector<Flags>{{false, true, false, 3}, // the doors alone: the account's lives
                                             {true, true, true, 7},   // all on: the campaign's
                                             {false, false, true, 7},
                                             {true, false, true, 3},
                                             {false, false, false, 3}}) {
        SharedState st;
        st.lives = 3;
        st.livesCampaign = 7;
        st.isIAP = f.isIAP;
        st.isDoors = f.isDoors;
        st.isCodes = f.isCodes;
        EXPECT_EQ(secondChanceLivesFigure(st), f.want) << f.isIAP << f.isDoors << f.isCodes;
    }
}

TEST(SecondChanceLayout, EachCodeResultHasItsAlert) {
    struct Row {
        std::optional<int> result;
        const char* title;
        const char* text;
    };
    // 300 and 500 share one alert. 400 has a title and an empty text. 700, a code without an alert
    // of its own, and a missing result both end in the general ERROR.
    const std::vector<Row> rows = {
        {200, "CÓDIGO NO VALIDO", "LO SENTIMOS, EL CÓDIGO YA HA SIDO UTILIZADO ANTES "},
        {300, "CÓDIGO NO VALIDO", "LO SENTIMOS, EL CÓDIGO NO ES VÁLIDO"},
        {400, "FAIL", ""},
        {500, "CÓDIGO NO VALIDO", "LO SENTIMOS, EL CÓDIGO NO ES VÁLIDO"},
        {600, "CÓDIGO NO VALIDO", "EL CÓDIGO NO ES VÁLIDO PARA EL DÍA DE HOY"},
        {700, "ERROR", "LO SENTIMOS"},
        {std::nullopt, "ERROR", "LO SENTIMOS"},
    };
    for (const Row& r : rows) {
        // A prize and a bonus are passed for the failures too, so the exact text comparison also
        // proves that neither leaks into a failure alert.
        const AlertSpec a = codeResultAlert(r.result, "premio", "bono");
        EXPECT_EQ(a.title, r.title) << r.result.value_or(-1);
        EXPECT_EQ(a.text, r.text) << r.result.value_or(-1);
        EXPECT_EQ(a.buttons, std::vector<std::string>{"OK"});
    }
    // The success text is built from its parts: the bonus "Bien", then the joining words, then the
    // prize "Un café". Without a prize the joining words go too, and the bonus stands alone.
    EXPECT_EQ(codeResultAlert(100, "Un café", "Bien").text, "Bien y has ganado: Un café");
    EXPECT_EQ(codeResultAlert(100, "", "Bien").text, "Bien");
    EXPECT_EQ(codeResultAlert(100, "", "").title, "CODIGO EXITOSO");
}

// ---- The card over a round ----

class SecondChanceTest : public OverlayFixture {
  protected:
    // A fresh App that runs as `platform`.
    void freshAs(const std::string& platform) {
        // The order matters: the old App goes before its documents folder is emptied, and the new
        // one is made once the folder exists again. Stored tokens and pictures from an earlier row
        // are therefore gone when it starts.
        drop();
        std::filesystem::remove_all(root_ / "docs");
        std::filesystem::create_directories(root_ / "docs");
        makeApp(platform);
    }
    // A sponsored campaign with these offers and generous share limits.
    CampaignRecord& campaign(GameKind game, bool share, bool video, bool buy, bool code) {
        // The reference is to the record in use, so a test can go on changing texts and limits
        // through it before the round is lost.
        CampaignRecord& r = sponsoredContext(game);
        r.isSharesButton = share;
        r.isVideoButton = video;
        r.isPurchaseButton = buy;
        r.isCodeButton = code;
        // Two shares and two codes a game mean that one grant leaves the offer open. Tests that
        // want an offer closed set a limit of 1 or let the server's reply bring a counter to 0.
        r.sharesLimit = 2;
        r.codesLimit = 2;
        state().shareForDay = state().shareForGame = 5;
        state().shareForCampaign = 5;
        return r;
    }
    // The round of the current context played and lost to the card.
    bool lostSponsored(GameKind game) {
        // The campaign id is read from the state here, so the sponsored context has to be set up
        // before this call.
        tickTutorial(state().campaignID);
        enter(game);
        return loseTo(scene_id::secondChance);
    }
    bool lostBuiltIn(GameKind game = GameKind::blipdash) {
        play(game);
        return loseTo(scene_id::secondChance);
    }
    // Casting a null pointer yields null, so a missing object and an object that is not a button
    // look the same to the caller.
    engine::Button* button(const std::string& name) { return dynamic_cast<engine::Button*>(named(name)); }
    std::string text(const std::string& name) {
        auto* o = named(name);
        return o ? o->text() : "<none>";
    }
    // The 400 ms let the panel finish sliding before the next touch. The result tells whether the
    // tap found its target, not whether a panel opened.
    bool pressAndSlide(const std::string& name) {
        const bool ok = tap(name);
        run(400);
        return ok;
    }
    // The card closed into the resume countdown and its codeGame.
    bool continued() {
        // Six seconds cover the card's closing and the three-second countdown. The wait ends at
        // the first codeGame, so calls_ must be clear beforehand: a count left from an earlier
        // round would end it at once. The check after it refuses a second call and a rebooted
        // scene.
        if (!runUntilTrue([&] { return calls_.codeGame > 0; }, 6000)) return false;
        return calls_.codeGame == 1 && calls_.rebootScene == 0;
    }
    // The card is up, idle and its buttons answer.
    bool usable() {
        // The overlay is checked first, so the veil is looked up and dereferenced just when the
        // card is on top. The ad button is not part of this check, so a card waiting for its next
        // ad still counts as usable.
        return overlay() == scene_id::secondChance && !named("veil")->visible() && button("play_again") &&
               button("play_again")->isEnabled();
    }
    // The App hands its services out through their interfaces. This cast and the three below reach
    // the scripted side that answers logins, ads, purchases and pop-ups; they dereference the
    // result unchecked, so they need an App built with the fakes.
    engine::FakeFacebook& facebook() { return *dynamic_cast<engine::FakeFacebook*>(&app().facebook()); }
    engine::FakeRewardedVideo& ads() { return *dynamic_cast<engine::FakeRewardedVideo*>(&app().ads()); }
    engine::FakeStore& store() { return *dynamic_cast<engine::FakeStore*>(&app().store()); }
    engine::FakeWebPopup& popup() { return *dynamic_cast<engine::FakeWebPopup*>(&app().webPopup()); }
    void storeTwitterTokens() {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the App can look for it.
        std::ofstream(root_ / "docs" / "twitter.dat") << R"({"accessToken":"AT","accessTokenSecret":"AS"})";
    }
    // The default counters are all above 0, so this reply does not close the share offer by
    // itself. The request must already be waiting, or the helper returns false.
    bool shareReply(const std::string& body = R"({"SharesLimit":4,"SharesLimitDay":4,"SharesLimitCampaign":9})") {
        return answerHeld("/user/shared", ScriptedReply::ok(body));
    }
    // Decodes each tracking request and keeps the events whose name begins with "Playing_"; rfind
    // from position 0 matches a prefix and nothing further along. Requests whose data cannot be
    // decoded are skipped.
    std::vector<nlohmann::json> gameEventsSent() {
        std::vector<nlohmann::json> out;
        for (const auto& r : requestsTo("/track/"))
            if (auto data = analyticsData(r.body); data && data->value("event", "").rfind("Playing_", 0) == 0)
                out.push_back(*data);
        return out;
    }
    // Matches the whole event name, unlike gameEventsSent, which goes by the prefix.
    int eventsNamed(const std::string& name) {
        int n = 0;
        for (const auto& r : requestsTo("/track/"))
            if (auto data = analyticsData(r.body); data && data->value("event", "") == name) ++n;
        return n;
    }
    // Steps whole engine frames so that an answer just given to a fake can work its way to the
    // card. Chained callbacks may need more than one frame, hence three by default.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i)
            app().engine().frame();
    }
};

TEST_F(SecondChanceTest, WithoutACampaignTheCardOffersShareVideoAndBuy) {
    // Set before the loss and expected back as "x4", which ties the figure on the card to the
    // account's lives.
    state().lives = 4;
    ASSERT_TRUE(lostBuiltIn(GameKind::blipdash));
    EXPECT_EQ(text("second_chance_title"), "Perdiste :(");
    EXPECT_EQ(text("lives_figure"), "x4");
    EXPECT_TRUE(shown("TIEMPO RESTANTE"));
    EXPECT_TRUE(shown("Comparte y     consigue más tiempo"));
    EXPECT_TRUE(shown(" Ve un anuncio"));
    EXPECT_TRUE(shown("Compra tiempo"));
    EXPECT_TRUE(shown("VOLVER A JUGAR"));
    EXPECT_TRUE(shown("RENDIRME"));
    EXPECT_TRUE(shown("Y SALVAR MI PUNTUACIÓN"));
    EXPECT_EQ(named("share_counters_title"), nullptr) << "no counters outside a campaign";
    EXPECT_EQ(named("btn_code_normal"), nullptr);
    // The three places match the row that placeOffers gives for a null campaign, now as positions
    // on the running view. Half a unit of tolerance absorbs the rounding of the product.
    const float W = app().engine().viewWidth();
    EXPECT_NEAR(button("btn_share_normal")->x(), 0.22f * W, 0.5f);
    EXPECT_NEAR(button("btn_ad_normal")->x(), 0.5f * W, 0.5f);
    EXPECT_NEAR(button("btn_buy_normal")->x(), 0.78f * W, 0.5f);
    EXPECT_TRUE(button("btn_ad_normal")->isEnabled()) << "usable at once off Android";
    // The round stays held for as long as the card is up.
    EXPECT_FALSE(state().resume);
    EXPECT_EQ(state().isConnect, true);
}

TEST_F(SecondChanceTest, ASponsoredCardShowsItsCountersAndCrossesUsedUpOffers) {
    CampaignRecord& r = campaign(GameKind::blipdash, true, false, true, true);
    r.game_texts.gameOverText = "¡Casi!";
    r.game_texts.preShareText = "Comparte";
    r.game_texts.codeButtonText = "Código";
    // The day's 0 does more than fill its own badge: as the card is built, shareForGame falls from
    // 5 to 0 and shareCount becomes true, and that is what crosses the share offer out.
    state().shareForDay = 0;
    // One continue used leaves the buy offer open, so it must appear without a cross between two
    // crossed neighbours.
    state().buyNum = 1;
    state().codeCount = true;
    state().shareTime = 12;
    ASSERT_TRUE(lostSponsored(GameKind::blipdash));
    EXPECT_EQ(text("second_chance_title"), "¡Casi!");
    EXPECT_EQ(text("share_counters_title"), "SHARES RESTANTES:        12s");
    EXPECT_EQ(text("share_badge_Por juego"), "x0");
    EXPECT_EQ(text("share_badge_Por día"), "x0");
    EXPECT_EQ(state().shareForGame, 0);
    EXPECT_TRUE(state().shareCount);
    EXPECT_NE(named("x_share"), nullptr);
    EXPECT_NE(named("x_code"), nullptr);
    EXPECT_EQ(named("x_buy"), nullptr);
    EXPECT_FALSE(button("btn_share_normal")->isEnabled());
    EXPECT_TRUE(shown("Comparte"));
    EXPECT_TRUE(shown("Código"));
    const float W = app().engine().viewWidth();
    // Used-up offers keep their places: three offers still stand at 0.22, 0.5 and 0.78 although
    // two of them are crossed out.
    EXPECT_NEAR(button("btn_share_normal")->x(), 0.22f * W, 0.5f);
    EXPECT_NEAR(button("btn_buy_normal")->x(), 0.5f * W, 0.5f);
    EXPECT_NEAR(button("btn_code_normal")->x(), 0.78f * W, 0.5f);
    EXPECT_NE(named("lives_figure"), nullptr) << "the purchase offer is on";

    // A crossed share takes the touch and opens nothing.
    const float groupX = named("card_group")->x();
    tap("x_share");
    run(400);
    EXPECT_EQ(named("card_group")->x(), groupX);
}

TEST_F(SecondChanceTest, EachDownloadedPictureFallsBackOnItsOwn) {
    // Share and code are switched on because both have a button picture of their own that can be
    // missing while the card's base is present.
    campaign(GameKind::blipdash, true, false, false, true);
    writePicture("UISharesBackground_101"); // the card's base came down; nothing else did
    ASSERT_TRUE(lostSponsored(GameKind::blipdash));
    ASSERT_NE(image("second_chance_card"), nullptr);
    // A downloaded picture is recognised by its path in the documents folder, ending in the
    // campaign id with no extension; the built-in ones end in an image path.
    EXPECT_TRUE(image("second_chance_card")->source().ends_with("/docs/UISharesBackground_101"))
        << image("second_chance_card")->source();
    ASSERT_NE(image("second_chance_logo"), nullptr);
    EXPECT_TRUE(image("second_chance_logo")->source().ends_with("/images/blipdash/overlay/1_menu/logo@2x.png"))
        << image("second_chance_logo")->source();
    EXPECT_NE(button("btn_share_normal"), nullptr) << "the built-in share button stands in";
    EXPECT_NE(button("btn_code_normal"), nullptr) << "and the built-in code button";
}

TEST_F(SecondChanceTest, TheTweetsPictureIsOnlyADocumentThatPassesTheNameCheck) {
    // A campaign id from the document that would reach outside the documents folder.
    CampaignRecord& c = campaign(GameKind::blipdash, true, false, false, false);
    c.is_tw_shares = true;
    c.social_tw = {TwitterShareText{"tuit", "t", std::nullopt}};
    // With tokens already stored, the tweet goes straight to the post and no authorisation pop-up
    // stands in between.
    storeTwitterTokens();
    tickTutorial("101");
    enter(GameKind::blipdash);
    // The id changes after the round has been entered, so the tutorial tick and the entry still
    // work with 101 and the card is the first to open with "../101".
    c.campaign_id = state().campaignID = "../101";
    // Joining the picture's prefix and this id gives "tw_image_1_../101". The folder
    // "tw_image_1_.." is created so that a file really exists at that path; the picture can then
    // be left out because of its name and not because it is absent.
    std::filesystem::create_directories(root_ / "docs" / "tw_image_1_..");
    writePicture("tw_image_1_../101");
    ASSERT_TRUE(loseTo(scene_id::secondChance));
    ASSERT_TRUE(pressAndSlide("btn_share_normal"));
    EXPECT_EQ(named("fb_share_normal"), nullptr) << "no Facebook texts";
    ASSERT_TRUE(tap("tw_share_normal"));
    frames();
    // This lookup finds both kinds of post, with and without media, so the address of the one
    // found tells which was sent.
    const auto posts = requestsTo("/statuses/update");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].url.find("update_with_media"), std::string::npos) << "the words alone";
}

TEST_F(SecondChanceTest, EndButtonsProbeUntilOnlineThenSendTheScore) {
    struct Row {
        const char* button;
        int toastMs;
        // The property that the round's event must carry with the value 1 for the button pressed.
        const char* counter;
    };
    for (const Row& r :
         std::vector<Row>{{"play_again", 1200, "Volver a Jugar SaB"}, {"give_up", 1500, "Rendirme SaB"}}) {
        SCOPED_TRACE(r.button);
        fresh();
        // Both flags start as used up, so finding them cleared after the score send proves that
        // the send resets the game's allowances.
        state().shareCount = true;
        state().codeCount = true;
        ASSERT_TRUE(lostBuiltIn(GameKind::munchora)); // munchora starts the analytics client
        ASSERT_TRUE(tap(r.button));
        EXPECT_FALSE(button("play_again")->isEnabled());
        EXPECT_FALSE(button("give_up")->isEnabled());
        // Two rounds of failure show that every retry sends a new probe and brings the same alert
        // back, with the end buttons locked throughout.
        for (int failure = 0; failure < 2; ++failure) {
            ASSERT_TRUE(answerHeld("/probe", ScriptedReply::failure()));
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->title, "Error de Conexión");
            EXPECT_EQ(alert()->text, "Verifique que está conectado por wifi para prevenir fallas.");
            EXPECT_EQ(alert()->buttons, std::vector<std::string>{"Volver a intentar"});
            ASSERT_TRUE(app().systemUi().alerts().press("Volver a intentar"));
            frames();
            EXPECT_FALSE(button("give_up")->isEnabled());
        }
        // The score waits for the probe: two failures have logged two error events and sent
        // nothing. Sending earlier would lose the score on a dead connection.
        EXPECT_EQ(requestCount("/score/send"), 0u);
        EXPECT_EQ(eventsNamed("ERROR SEND_SCORE GAME"), 2);
        // A 404 is still an answer from a server, so it counts as being online; the failures above
        // gave no answer at all.
        ASSERT_TRUE(answerHeld("/probe", ScriptedReply::ok("", 404)));
        EXPECT_EQ(requestCount("/score/send"), 1u);
        EXPECT_FALSE(state().shareCount);
        EXPECT_EQ(state().codeCount, false);
        const auto events = gameEventsSent();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["properties"].value(r.counter, 0), 1);
        EXPECT_EQ(events[0]["properties"].value("score", ""), "100");
        EXPECT_TRUE(named("veil")->visible());
        EXPECT_TRUE(shown("Mandando tu score..."));
        // Looks at both sides of the toast's end. For 1200 ms it is still up at 1100 and gone at
        // 1400.
        run(r.toastMs - 100);
        EXPECT_TRUE(shown("Mandando tu score..."));
        run(300);
        EXPECT_FALSE(shown("Mandando tu score..."));
        // The score's reply is held until the toast has gone, so the change of scene below follows
        // the reply and not the toast's timer.
        ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok(R"({"pos":3,"score":900})")));
        settle();
        run(1000);
        // The two buttons share the probe and the send and part ways here: play again reboots the
        // round's scene, give up leaves for the campaign loading scene with no overlay left.
        if (std::string(r.button) == "play_again") {
            EXPECT_EQ(calls_.rebootScene, 1);
        } else {
            EXPECT_EQ(scene(), scene_id::loadingCamp);
            EXPECT_TRUE(overlay().empty());
        }
        EXPECT_EQ(calls_.codeGame, 0) << "no resume countdown";
    }
}

TEST_F(SecondChanceTest, EachSharePathEndsInAGrantOrAUsableCard) {
    enum class Path {
        facebookOk,
        facebookReplyFirst,
        facebookCancelled,
        twitterPosted,
        twitterPostedBeforeReply,
        twitterFailed,
        twitterClosed
    };
    struct Row {
        const char* what;
        Path path;
        bool granted;
    };
    const std::vector<Row> rows = {
        {"facebook confirmed", Path::facebookOk, true},
        {"facebook, the reply before the dialog", Path::facebookReplyFirst, true},
        {"facebook cancelled", Path::facebookCancelled, false},
        {"twitter authorised and posted", Path::twitterPosted, true},
        {"twitter posted before SEND_SHARE's reply", Path::twitterPostedBeforeReply, true},
        {"twitter post failed", Path::twitterFailed, false},
        {"twitter pop-up closed", Path::twitterClosed, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each path gets a new App and cleared call counts. A codeGame left from the row before
        // would satisfy continued() at once.
        fresh();
        calls_ = {};
        CampaignRecord& c = campaign(GameKind::blipdash, true, true, true, false);
        c.is_fb_shares = c.is_tw_shares = true;
        c.social_fb = {FacebookShareText{"uno", "https://img/1.png", "Título", "https://landing/1"}};
        c.social_tw = {TwitterShareText{"tuit uno", "t", std::nullopt}};
        // A pending grant of 2 is in place beforehand, so the end of the row can tell a share that
        // adds to it from one that leaves it alone.
        state().var = 2;
        // Relies on the order of the enumerators: the Facebook paths come first, and everything
        // from twitterPosted on is Twitter. A new path has to be placed in its own group.
        const bool twitter = r.path >= Path::twitterPosted;
        // The closed pop-up path goes without tokens on purpose, since stored ones would skip the
        // authorisation and the pop-up would not open.
        if (twitter && r.path != Path::twitterClosed) storeTwitterTokens();
        // The Twitter text's picture goes with it when it was downloaded; the words go alone otherwise.
        const bool picture = r.path == Path::twitterPosted;
        if (picture) writePicture("tw_image_1_101");
        ASSERT_TRUE(lostSponsored(GameKind::blipdash));
        ASSERT_TRUE(pressAndSlide("btn_share_normal"));
        EXPECT_EQ(text("share_text"), "uno") << "the Facebook text is the one shown";
        ASSERT_TRUE(tap(twitter ? "tw_share_normal" : "fb_share_normal"));
        // The server hears of the share before the post's outcome is known. A grant therefore
        // needs two things in either order, the reply to this request and the confirmed post, and
        // the paths below deliver them both ways round.
        EXPECT_EQ(requestCount("/user/shared"), 1u) << "sent at the press";
        EXPECT_TRUE(named("veil")->visible());
        // While it runs, a second share and the panels are refused.
        tap(twitter ? "tw_share_normal" : "fb_share_normal");
        EXPECT_EQ(requestCount("/user/shared"), 1u);

        switch (r.path) {
        case Path::facebookOk:
        case Path::facebookCancelled:
            // Login and dialog are two separate answers, with frames between them so that the
            // dialog is open by the time it is answered.
            ASSERT_TRUE(facebook().answerLogin(engine::FacebookControl::LoginAnswer::login));
            frames();
            ASSERT_TRUE(facebook().answerDialog(r.path == Path::facebookOk));
            frames();
            if (r.granted) {
                EXPECT_EQ(overlay(), scene_id::secondChance) << "waits for SEND_SHARE's reply";
                ASSERT_TRUE(shareReply());
            }
            break;
        case Path::facebookReplyFirst:
            // The reply comes first here, and the card must remember it: the confirmation of the
            // post alone then completes the grant.
            ASSERT_TRUE(shareReply());
            EXPECT_EQ(overlay(), scene_id::secondChance) << "waits for the post";
            ASSERT_TRUE(facebook().answerLogin(engine::FacebookControl::LoginAnswer::login));
            frames();
            ASSERT_TRUE(facebook().answerDialog(true));
            frames();
            break;
        case Path::twitterPosted:
            ASSERT_TRUE(shareReply());
            ASSERT_TRUE(answerHeld("/statuses/update", ScriptedReply::ok(R"({"id":1})")));
            break;
        case Path::twitterPostedBeforeReply:
            // The reverse order for Twitter: the post is through, but the card stays until the
            // server's reply arrives.
            ASSERT_TRUE(answerHeld("/statuses/update", ScriptedReply::ok(R"({"id":1})")));
            EXPECT_EQ(overlay(), scene_id::secondChance);
            ASSERT_TRUE(shareReply());
            break;
        case Path::twitterFailed: ASSERT_TRUE(answerHeld("/statuses/update", ScriptedReply::failure())); break;
        case Path::twitterClosed:
            // The request token has to be granted before the pop-up opens; closing it by hand then
            // ends the share without a post.
            ASSERT_TRUE(
                answerHeld("/oauth/request_token",
                           ScriptedReply::ok("oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true")));
            ASSERT_TRUE(popup().isOpen());
            ASSERT_TRUE(popup().closeByHand());
            frames();
            break;
        }
        if (twitter && r.path != Path::twitterClosed) {
            const auto posts = requestsTo("/statuses/update");
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0].url.find("update_with_media") != std::string::npos, picture);
            // The post without media has an encoded body, so it is decoded before "tuit uno", with
            // its space, can be found. The body with a picture carries the words as they are.
            const std::string body = picture ? posts[0].body : engine::crypto::percentDecode(posts[0].body, true);
            EXPECT_NE(body.find("tuit uno"), std::string::npos);
        }
        if (!r.granted) {
            EXPECT_TRUE(usable());
            EXPECT_FALSE(state().shareCount);
            // A share that was not posted uses nothing up, although the server request for it had
            // already gone out.
            EXPECT_EQ(state().shareNum, 0);
            // The panel answers again: a new press sends SEND_SHARE again.
            ASSERT_TRUE(tap(twitter ? "tw_share_normal" : "fb_share_normal"));
            EXPECT_EQ(requestCount("/user/shared"), 2u);
            continue;
        }
        EXPECT_TRUE(continued());
        EXPECT_EQ(state().shareNum, 1);
        EXPECT_FALSE(state().shareCount) << "the campaign allows two shares a game";
        EXPECT_EQ(counter(twitter ? "Post Share Twt" : "Post Share Facebook"), 1);
        // The two networks differ: a Facebook share takes the pending figure from 2 to 5 and sets
        // shareReward, while a Twitter share leaves the 2 in place and the flag clear.
        EXPECT_EQ(state().var, twitter ? std::optional<double>(2) : std::optional<double>(5));
        EXPECT_EQ(state().shareReward, !twitter);
    }
}

TEST_F(SecondChanceTest, TheShareLimitsAndTheCooldownCloseTheOffer) {
    CampaignRecord& c = campaign(GameKind::blipdash, true, false, false, false);
    c.is_fb_shares = true;
    // Two texts are needed so that the second showing has another one to choose.
    c.social_fb = {FacebookShareText{"uno", "", "", ""}, FacebookShareText{"dos", "", "", ""}};
    ASSERT_TRUE(lostSponsored(GameKind::blipdash));
    ASSERT_TRUE(pressAndSlide("btn_share_normal"));
    ASSERT_TRUE(tap("fb_share_normal"));
    ASSERT_TRUE(facebook().answerLogin(engine::FacebookControl::LoginAnswer::login));
    frames();
    ASSERT_TRUE(facebook().answerDialog(true));
    // SharesLimit 0 closes the offer although the campaign allows two shares and just one was
    // made: a single counter at 0 is enough, even with 3 left for the day.
    ASSERT_TRUE(shareReply(R"({"SharesLimit":0,"SharesLimitDay":3,"SharesTimer":30})"));
    EXPECT_TRUE(continued());
    EXPECT_TRUE(state().shareCount) << "a counter at 0";
    // The countdown to the resumed round has already used some of the 30 s, so the check leaves
    // room for about ten seconds instead of naming an exact figure.
    EXPECT_GT(state().shareTime, 20) << "counting down from the reply's 30 s";
    EXPECT_TRUE(app().shareCooldown().running());
    const std::string first = state().fb_message;

    // The next showing in the game: crossed out, the title counting the cooldown down.
    settle();
    run(1500);
    ASSERT_TRUE(loseTo(scene_id::secondChance));
    EXPECT_NE(named("x_share"), nullptr);
    EXPECT_NE(state().fb_message, first) << "the other text comes before any comes again";
    const std::string before = text("share_counters_title");
    // A little over two seconds, so the one-second cooldown must step at least once while the card
    // is showing. The title is then compared with the text built from the current state, which
    // holds whichever second it has reached.
    run(2100);
    EXPECT_NE(text("share_counters_title"), before);
    EXPECT_EQ(text("share_counters_title"), shareCountersTitle(state().shareTime));
}

TEST_F(SecondChanceTest, PlayWithoutACampaignSharesOncePerGameAndTheSimulatorPostsNothing) {
    // This platform name makes the App treat itself as the simulator.
    freshAs("Mac OS X");
    ASSERT_TRUE(lostBuiltIn(GameKind::orbizoom));
    ASSERT_TRUE(pressAndSlide("btn_share_normal"));
    EXPECT_EQ(text("share_text"), app().settings().shareTexts.fb_message);
    ASSERT_TRUE(tap("fb_share_normal"));
    EXPECT_TRUE(facebook().logins().empty()) << "the simulator posts nothing";
    // With no login to answer, the server's reply alone completes the grant here.
    ASSERT_TRUE(shareReply());
    EXPECT_TRUE(continued());
    EXPECT_TRUE(state().shareCount) << "one share a game";
    EXPECT_FALSE(state().var.has_value()) << "orbizoom takes no pending grant from a share";
    EXPECT_TRUE(state().shareReward);
}

TEST_F(SecondChanceTest, EachCodeResultShowsItsAlertAndOnlySuccessContinues) {
    struct Row {
        const char* reply; // none: a transport failure
        const char* title;
        bool granted;
    };
    // 42 is a code without an alert of its own, and the last row has no reply at all; both end in
    // ERROR. The accented and unaccented titles differ on purpose between failure and success.
    const std::vector<Row> rows = {
        {R"({"result":100,"param":3,"premio":"Un café","bonus_text":"Bien"})", "CODIGO EXITOSO", true},
        {R"({"result":200})", "CÓDIGO NO VALIDO", false},
        {R"({"result":300})", "CÓDIGO NO VALIDO", false},
        {R"({"result":400})", "FAIL", false},
        {R"({"result":500})", "CÓDIGO NO VALIDO", false},
        {R"({"result":600})", "CÓDIGO NO VALIDO", false},
        {R"({"result":42})", "ERROR", false},
        {nullptr, "ERROR", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reply ? r.reply : "no reply");
        fresh();
        calls_ = {};
        campaign(GameKind::orbizoom, false, false, false, true);
        ASSERT_TRUE(lostSponsored(GameKind::orbizoom));
        ASSERT_TRUE(pressAndSlide("btn_code_normal"));
        // The redeem button with an empty field sends nothing.
        ASSERT_TRUE(tap("btn_redeem_normal"));
        EXPECT_EQ(requestCount("/code/exchange"), 0u);
        // The typed text must reach the shared state as well as the field, since the exchange is
        // checked below for carrying it.
        ASSERT_TRUE(typeInto(app().systemUi(), kCodePlaceholder, "ABC123"));
        EXPECT_EQ(state().code, "ABC123");
        ASSERT_TRUE(tap("btn_redeem_normal"));
        ASSERT_TRUE(tap("btn_redeem_normal"));
        ASSERT_EQ(requestCount("/code/exchange"), 1u) << "one exchange at a time";
        EXPECT_NE(requestsTo("/code/exchange")[0].body.find("code=ABC123"), std::string::npos);
        ASSERT_TRUE(answerHeld("/code/exchange", r.reply ? ScriptedReply::ok(r.reply) : ScriptedReply::failure()));
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title, r.title);
        // The state holds 400 in each row whatever the server answered, 100 and no reply included,
        // so this field cannot be used to tell how the exchange went.
        EXPECT_EQ(state().result, 400);
        if (r.granted) {
            EXPECT_EQ(alert()->text, "Bien y has ganado: Un café");
            EXPECT_EQ(state().codeNum, 1);
            // The reply's param, 3, becomes the pending grant.
            EXPECT_EQ(state().var, 3);
            // Thirty frames are far more than an answer needs to arrive, so a card that closed
            // without waiting for the alert would be caught.
            frames(30);
            EXPECT_EQ(overlay(), scene_id::secondChance) << "closes only when the alert goes";
            ASSERT_TRUE(app().systemUi().alerts().press("OK"));
            EXPECT_TRUE(continued());
            EXPECT_EQ(state().codeCount.value_or(false), false) << "the campaign allows two codes";
            continue;
        }
        ASSERT_TRUE(app().systemUi().alerts().press("OK"));
        frames();
        EXPECT_EQ(overlay(), scene_id::secondChance);
        EXPECT_EQ(state().codeNum, 0);
        // The panel answers again, with the same code.
        ASSERT_TRUE(tap("btn_redeem_normal"));
        EXPECT_EQ(requestCount("/code/exchange"), 2u);
    }
}

TEST_F(SecondChanceTest, ASuccessAlertTakenAwayCountsAsItsButton) {
    // With a limit of 1, the single success below already marks the codes as used up, in contrast
    // to the limit of 2 in the test above.
    campaign(GameKind::blipdash, false, false, false, true).codesLimit = 1;
    ASSERT_TRUE(lostSponsored(GameKind::blipdash));
    ASSERT_TRUE(pressAndSlide("btn_code_normal"));
    ASSERT_TRUE(typeInto(app().systemUi(), kCodePlaceholder, "Z9"));
    // Sends the code from the text field itself, the other way in besides the redeem button.
    fieldWith(app().engine(), kCodePlaceholder)->submit();
    frames();
    ASSERT_TRUE(answerHeld("/code/exchange", ScriptedReply::ok(R"({"result":100,"param":2,"bonus_text":""})")));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title, "CODIGO EXITOSO");
    EXPECT_EQ(alert()->text, "");
    EXPECT_EQ(state().codeCount, true) << "the campaign's one code";
    // The alert is dismissed without any button being pressed. Had the grant hung on the press
    // alone, the card would wait here for good.
    app().systemUi().alerts().cancel(alert()->id);
    EXPECT_TRUE(continued());
}

TEST_F(SecondChanceTest, BuyTimeThroughTheStore) {
    enum class End { approved, cancelled, failed, approvedAfterTheCardClosed };
    struct Row {
        const char* platform;
        End end;
        int pack;
        // Compared just in the rows that end approved; the cancelled and failed rows leave the
        // loop body earlier. The same pack 2 on Android is sent as 2 with the card open and as 3
        // once the player has given up.
        int livesSent;
    };
    const std::vector<Row> rows = {
        {"Android", End::approved, 2, 2},
        {"iOS", End::approved, 1, 0},
        {"Android", End::cancelled, 3, 0},
        {"iOS", End::failed, 3, 0},
        {"Android", End::approvedAfterTheCardClosed, 2, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.platform) + " pack " + std::to_string(r.pack));
        freshAs(r.platform);
        calls_ = {};
        // Starting from 1 separates the outcomes: a continue bought makes it 2, and giving up
        // resets it to 0.
        state().buyNum = 1;
        ASSERT_TRUE(lostBuiltIn(GameKind::blipdash));
        ASSERT_TRUE(pressAndSlide("btn_buy_normal"));
        // Prices depend on the platform; the first and last pack are enough to tell the two lists
        // apart.
        const bool android = std::string(r.platform) == "Android";
        EXPECT_EQ(text("price_1"), android ? "$13 mxn" : "$17 mxn");
        EXPECT_EQ(text("price_4"), android ? "$79 mxn" : "$69 mxn");
        EXPECT_EQ(text("buy_title"), "COMPRA TIEMPO Y AUMENTA \tTU SCORE MÁS RAPIDO");
        // The pack buttons are named by their bare number, 1 to 4.
        ASSERT_TRUE(tap(std::to_string(r.pack)));
        EXPECT_EQ(counter("Select Life " + std::to_string(r.pack) + " Game"), 1);
        EXPECT_FALSE(named("veil")->visible()) << "the panel stays usable";
        run(300);
        if (r.end == End::approvedAfterTheCardClosed) {
            // The player gives up before the store answers.
            ASSERT_TRUE(pressAndSlide("buy_back"));
            ASSERT_TRUE(tap("give_up"));
            ASSERT_TRUE(answerHeld("/probe", ScriptedReply::ok("")));
            ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok(R"({"pos":3,"score":900})")));
            settle();
            ASSERT_EQ(scene(), scene_id::loadingCamp);
        }
        using Answer = engine::StoreControl::Answer;
        ASSERT_TRUE(store().answerPurchase(r.end == End::cancelled ? Answer::cancel
                                           : r.end == End::failed  ? Answer::fail
                                                                   : Answer::approve));
        frames();
        if (r.end == End::cancelled || r.end == End::failed) {
            // A purchase that did not go through asks the server for no lives. The failed one also
            // tells the player, and that alert has to go before the card can be used.
            EXPECT_EQ(requestCount("/user/plus"), 0u);
            if (r.end == End::failed) {
                ASSERT_TRUE(alert());
                EXPECT_EQ(alert()->title, "Error");
                app().systemUi().alerts().press("OK");
                frames();
            }
            EXPECT_TRUE(usable());
            // A second press buys again, with one wait.
            ASSERT_TRUE(tap(std::to_string(r.pack)));
            run(300);
            ASSERT_TRUE(store().answerPurchase(Answer::approve));
            frames();
            // Exactly one request: a wait left behind by the first, unsuccessful press would hear
            // this approval too and send a second.
            ASSERT_EQ(requestCount("/user/plus"), 1u);
            ASSERT_TRUE(answerHeld("/user/plus", ScriptedReply::ok("6")));
            EXPECT_TRUE(continued());
            continue;
        }
        ASSERT_EQ(requestCount("/user/plus"), 1u);
        // The ampersands on both sides pin the whole value, so an expected 2 cannot match a 20 or
        // another field's ending.
        EXPECT_NE(requestsTo("/user/plus")[0].body.find("&lives=" + std::to_string(r.livesSent) + "&"),
                  std::string::npos)
            << requestsTo("/user/plus")[0].body;
        // The reply is a bare number, the new total of lives, and not JSON.
        ASSERT_TRUE(answerHeld("/user/plus", ScriptedReply::ok("6")));
        if (r.end == End::approvedAfterTheCardClosed) {
            EXPECT_EQ(state().lives, 6) << "the pack bought is still granted";
            EXPECT_EQ(calls_.codeGame, 0);
            // The late approval grants its lives but must not count as a continue: no round is
            // waiting for it any more.
            EXPECT_EQ(state().buyNum, 0) << "give up ended the game's continues";
            continue;
        }
        EXPECT_EQ(counter("Pre Buy Time " + std::to_string(r.pack)), 1);
        EXPECT_TRUE(continued());
        EXPECT_EQ(state().buyNum, 2);
        EXPECT_EQ(counter("Post Buy Time " + std::to_string(r.pack)), 1);
    }
}

TEST_F(SecondChanceTest, ALostGrantAndAPlatformWithoutAStoreLeaveTheCardUsable) {
    freshAs("Android");
    ASSERT_TRUE(lostBuiltIn(GameKind::blipdash));
    ASSERT_TRUE(pressAndSlide("btn_buy_normal"));
    ASSERT_TRUE(tap("4"));
    run(300);
    ASSERT_TRUE(store().answerPurchase(engine::StoreControl::Answer::approve));
    frames();
    // The store has approved, but the request that grants the lives fails. No continue may be
    // counted and the card must stay open for another try.
    ASSERT_TRUE(answerHeld("/user/plus", ScriptedReply::failure()));
    run(3000);
    EXPECT_EQ(overlay(), scene_id::secondChance);
    EXPECT_TRUE(usable());
    EXPECT_EQ(state().buyNum, 0);

    freshAs("Linux");
    ASSERT_TRUE(lostBuiltIn(GameKind::blipdash));
    ASSERT_TRUE(pressAndSlide("btn_buy_normal"));
    EXPECT_EQ(text("price_2"), "$35 mxn");
    // Pressing twice shows that the first refusal left nothing behind that would block or double
    // the second.
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(tap("2"));
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title, "Notice");
        app().systemUi().alerts().press(alert()->buttons.at(0));
        frames();
    }
    run(500);
    // Neither the fake store nor the App's own list holds anything, so no later event can grant a
    // pack that was not bought.
    EXPECT_TRUE(store().purchases().empty());
    EXPECT_EQ(app().purchases().pendingPurchases(), 0u);
    ASSERT_TRUE(pressAndSlide("buy_back"));
    EXPECT_TRUE(usable());
}

TEST_F(SecondChanceTest, TheRewardedVideo) {
    enum class End { completed, skipped, errored };
    // Each ending starts from a new App, because setting up the ad provider is expected once per
    // App and is counted below.
    for (const End end : {End::completed, End::skipped, End::errored}) {
        SCOPED_TRACE(static_cast<int>(end));
        freshAs("Android");
        calls_ = {};
        ASSERT_TRUE(lostBuiltIn(GameKind::munchora));
        ASSERT_EQ(ads().inits().size(), 1u);
        EXPECT_EQ(ads().inits()[0].provider, "vungle");
        EXPECT_EQ(ads().inits()[0].appId, app().settings().ads.androidAppId);
        EXPECT_FALSE(button("btn_ad_normal")->isEnabled()) << "Android waits for a cached ad";
        // The cached ad is announced while the card is already up, so the button has to follow the
        // event and not just the state at opening.
        ads().makeAdReady();
        frames();
        ASSERT_TRUE(button("btn_ad_normal")->isEnabled());
        ASSERT_TRUE(tap("btn_ad_normal"));
        EXPECT_EQ(ads().shows(), std::vector<std::string>{"incentivized"});
        EXPECT_EQ(counter("Ads Show"), 1);
        ASSERT_TRUE(ads().answerAd(end == End::completed ? engine::AdControl::Answer::complete
                                   : end == End::skipped ? engine::AdControl::Answer::skip
                                                         : engine::AdControl::Answer::error));
        frames();
        if (end == End::completed) {
            EXPECT_TRUE(continued());
            EXPECT_TRUE(state().adsCount);
            EXPECT_EQ(counter("Ads View"), 1);
            // The next showing in the run: not set up again, and crossed out.
            settle();
            run(1500);
            // Loses again in the same App; the single init counted below shows that the card
            // reuses the provider it set up the first time.
            ASSERT_TRUE(loseTo(scene_id::secondChance));
            EXPECT_EQ(ads().inits().size(), 1u);
            EXPECT_NE(named("x_video"), nullptr);
            EXPECT_FALSE(button("btn_ad_normal")->isEnabled());
            continue;
        }
        EXPECT_EQ(overlay(), scene_id::secondChance);
        EXPECT_FALSE(state().adsCount);
        // Neither a skipped nor a failed ad uses the offer up, and the card answers again in both
        // cases.
        EXPECT_TRUE(usable());
        if (end == End::skipped) {
            EXPECT_FALSE(button("btn_ad_normal")->isEnabled()) << "until the next cached ad";
            ads().makeAdReady();
            frames();
            EXPECT_TRUE(button("btn_ad_normal")->isEnabled());
        }
    }
}

TEST_F(SecondChanceTest, NoGrantClosesTheCardOnceTheScoreSendHasStarted) {
    ASSERT_TRUE(lostBuiltIn(GameKind::blipdash));
    ads().makeAdReady();
    frames();
    // The order is the point: the ad is opened first, the player gives up while it runs, the score
    // goes out, and the ad's success comes last.
    ASSERT_TRUE(tap("btn_ad_normal"));
    ASSERT_TRUE(tap("give_up"));
    ASSERT_TRUE(answerHeld("/probe", ScriptedReply::ok("")));
    ASSERT_EQ(requestCount("/score/send"), 1u);
    ASSERT_TRUE(ads().answerAd(engine::AdControl::Answer::complete));
    // Long enough for the card to close if the grant were taken. It is dropped whole: adsCount
    // stays false, so the late success leaves no trace in the game's allowances.
    frames(30);
    EXPECT_EQ(overlay(), scene_id::secondChance) << "the score's reply ends the card";
    EXPECT_FALSE(state().adsCount);
    ASSERT_TRUE(answerHeld("/score/send", ScriptedReply::ok(R"({"pos":3,"score":900})")));
    settle();
    run(1000);
    EXPECT_EQ(scene(), scene_id::loadingCamp);
    EXPECT_EQ(calls_.codeGame, 0);
}

TEST_F(SecondChanceTest, AnEndButtonRefusedWhileAShareRunsComesBack) {
    ASSERT_TRUE(lostBuiltIn(GameKind::blipdash));
    ASSERT_TRUE(pressAndSlide("btn_share_normal"));
    ASSERT_TRUE(tap("fb_share_normal"));
    ASSERT_TRUE(tap("give_up"));
    // The probe succeeds, so the missing score request below comes from the share in progress and
    // not from the connection.
    ASSERT_TRUE(answerHeld("/probe", ScriptedReply::ok("")));
    EXPECT_EQ(requestCount("/score/send"), 0u) << "refused while the share runs";
    // The press had locked both end buttons. Refusing it must unlock them again, or the card would
    // keep no way out if the share then failed.
    EXPECT_TRUE(button("give_up")->isEnabled());
    EXPECT_TRUE(button("play_again")->isEnabled());
    // Cancelling the login ends the share, which lifts the veil that usable() checks for.
    ASSERT_TRUE(facebook().answerLogin(engine::FacebookControl::LoginAnswer::cancel));
    frames();
    EXPECT_TRUE(usable());
}

TEST_F(SecondChanceTest, TheBackKeyLeavesTheCardAsItIs) {
    ASSERT_TRUE(lostBuiltIn(GameKind::blipdash));
    ASSERT_TRUE(pressAndSlide("btn_buy_normal"));
    // Taken with the buy panel in place; had the back key slid the panel out, this x would differ
    // a second later.
    const float viewX = named("buy_title")->contentBounds().x;
    // Both halves of the key press are sent, so a handler on either the press or the release would
    // be noticed.
    platformEvent(engine::PlatformEvent::Type::key, "back", "down");
    platformEvent(engine::PlatformEvent::Type::key, "back", "up");
    run(1000);
    EXPECT_EQ(overlay(), scene_id::secondChance);
    EXPECT_EQ(named("buy_title")->contentBounds().x, viewX) << "the panel stays in";
    EXPECT_EQ(calls_.codeGame, 0);
    EXPECT_EQ(calls_.rebootScene, 0);
    EXPECT_EQ(requestCount("/score/send"), 0u);
    EXPECT_FALSE(state().resume) << "the round is still held";
}

} // namespace
} // namespace plinkora::testing
