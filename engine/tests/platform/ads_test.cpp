// Rewarded video: the fake end to end and the sandbox's video card (countdown, Skip,
// Close) reaching the same events.
#include "platform_fixture.hpp"

#include "engine/platform/ads.hpp"

namespace {

using engine::AdControl;
using engine::AdEvent;
using engine::DesktopRewardedVideo;
using engine::FakeRewardedVideo;
using engine::Scope;
using AA = AdControl::Answer;

// Joins the events in arrival order into one line, so a single comparison checks their kinds,
// order and number at once. The flags are written out just for adStart and adView, so a skipped
// show reads "adStart(ok) adView(not completed) adEnd".
std::string describe(const std::vector<AdEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += " ";
        out += e.type;
        if (e.type == "adStart") out += e.isError ? "(error)" : "(ok)";
        if (e.type == "adView") out += e.isCompletedView ? "(completed)" : "(not completed)";
    }
    return out;
}

class Ads : public plktest::PlatformTest {
  protected:
    Scope app;
    std::vector<AdEvent> events;
    engine::AdListener record = [this](const AdEvent& e) { events.push_back(e); };
};

TEST_F(Ads, FakeShowEndsAsAnswered) {
    struct Case {
        AA answer;
        std::string events;
    };
    const std::vector<Case> cases = {
        {AA::complete, "adStart(ok) adView(completed) adEnd"},
        {AA::skip, "adStart(ok) adView(not completed) adEnd"},
        {AA::error, "adStart(error)"},
    };
    for (const auto& c : cases) {
        // The cases share the fixture's list, so what the last case heard must go first.
        events.clear();
        FakeRewardedVideo ads(*engine);
        ads.init("vungle", "dev-android-ad-app", app, record);
        ASSERT_EQ(ads.inits().size(), 1u);
        EXPECT_EQ(ads.inits()[0].provider, "vungle");
        EXPECT_EQ(ads.inits()[0].appId, "dev-android-ad-app");
        // Setting up the fake caches nothing by itself; an ad exists only after makeAdReady.
        EXPECT_FALSE(ads.isAdAvailable());
        ads.makeAdReady();
        EXPECT_TRUE(ads.isAdAvailable());
        ads.show("incentivized");
        EXPECT_EQ(ads.shows(), std::vector<std::string>{"incentivized"});
        EXPECT_FALSE(ads.isAdAvailable()) << "the cached ad is used up by the show";
        ASSERT_TRUE(ads.adShowing());
        EXPECT_TRUE(ads.answerAd(c.answer));
        // One show takes one answer: the first ends the ad, so the second finds none showing and
        // returns false.
        EXPECT_FALSE(ads.answerAd(c.answer));
        frames();
        // Each line begins with cachedAdAvailable because makeAdReady reported to the same
        // listener before the show did.
        EXPECT_EQ(describe(events), "cachedAdAvailable " + c.events);
    }
}

TEST_F(Ads, ShowWithoutACachedAdStartsWithAnError) {
    FakeRewardedVideo fake(*engine);
    DesktopRewardedVideo sandbox(*engine);
    // Both kinds run through their common base, which holds them to the same result: one failed
    // start, with no adView or adEnd after it.
    for (engine::BasicRewardedVideo* ads :
         {static_cast<engine::BasicRewardedVideo*>(&fake), static_cast<engine::BasicRewardedVideo*>(&sandbox)}) {
        events.clear();
        ads->init("vungle", "id", app, record);
        ads->show("incentivized");
        EXPECT_FALSE(ads->adShowing());
        frames();
        EXPECT_EQ(describe(events), "adStart(error)");
    }
}

TEST_F(Ads, ALaterSetUpTakesTheEventsAndAnEndedScopeHearsNothing) {
    FakeRewardedVideo ads(*engine);
    std::vector<AdEvent> first;
    {
        Scope overlay;
        // The overlay scope ends at the next brace, before any event exists, so this listener must
        // stay silent although the service itself lives on.
        ads.init("vungle", "id", overlay, [&](const AdEvent& e) { first.push_back(e); });
    }
    ads.makeAdReady();
    frames();
    EXPECT_TRUE(first.empty());
    ads.init("vungle", "id", app, record);
    // This uses the ad made ready above. Its cachedAdAvailable fell to the ended scope, which is
    // why the expected text starts at adStart.
    ads.show("incentivized");
    ads.answerAd(AA::skip);
    frames();
    EXPECT_EQ(describe(events), "adStart(ok) adView(not completed) adEnd");
}

TEST_F(Ads, SandboxCachesAnAdThenPlaysACardThatCanBeSkipped) {
    // An ad is cached 1000 ms after the set-up and its video lasts 5 s. At 900 ms there is none
    // yet; at 1100 ms there is.
    DesktopRewardedVideo ads(*engine, {1000, 5});
    ads.init("vungle", "id", app, record);
    engine->advance(900);
    EXPECT_FALSE(ads.isAdAvailable());
    engine->advance(200);
    EXPECT_TRUE(ads.isAdAvailable());
    EXPECT_EQ(describe(events), "cachedAdAvailable");

    ads.show("incentivized");
    ASSERT_TRUE(shown("Reward in 5 s"));
    // Two of the five seconds pass, so the countdown must read 3.
    engine->advance(2000);
    EXPECT_TRUE(shown("Reward in 3 s"));
    ASSERT_TRUE(tap("Skip"));
    // Skip removes the card within the tap, while its events are read after the next frame.
    EXPECT_FALSE(shown("Reward in 3 s"));
    EXPECT_FALSE(ads.adShowing());
    frames();
    EXPECT_EQ(describe(events), "cachedAdAvailable adStart(ok) adView(not completed) adEnd");
    EXPECT_FALSE(ads.isAdAvailable());
    // The show used up the ad and the 1000 ms delay runs again, so 1100 ms more brings the next
    // one without a new init.
    engine->advance(1100);
    EXPECT_TRUE(ads.isAdAvailable()) << "the next ad is not cached after the delay";
}

TEST_F(Ads, SandboxVideoWatchedToTheEndCompletesOnClose) {
    DesktopRewardedVideo ads(*engine, {500, 3});
    ads.init("vungle", "id", app, record);
    engine->advance(600);
    ads.show("incentivized");
    // The 3 s video has played for 2.5 s, so Close must not be there yet. The 600 ms below bring
    // it to 3.1 s, when Close takes the place of Skip.
    engine->advance(2500);
    EXPECT_FALSE(shown("Close"));
    engine->advance(600);
    EXPECT_FALSE(shown("Skip"));
    ASSERT_TRUE(shown("Reward earned"));
    ASSERT_TRUE(tap("Close"));
    frames();
    EXPECT_EQ(describe(events), "cachedAdAvailable adStart(ok) adView(completed) adEnd");
}

TEST_F(Ads, SandboxAnswersMatchItsButtons) {
    struct Case {
        AA answer;
        std::string events;
    };
    // The card has started (adStart) before any answer; a broken-off video is not a view.
    const std::vector<Case> cases = {
        {AA::complete, "adView(completed) adEnd"},
        {AA::skip, "adView(not completed) adEnd"},
        {AA::error, "adView(not completed) adEnd"},
    };
    for (const auto& c : cases) {
        DesktopRewardedVideo ads(*engine, {100, 5});
        ads.init("vungle", "id", app, record);
        // Caches an ad at once, without waiting out the 100 ms delay.
        ads.makeAdReady();
        ads.show("incentivized");
        // Delivers cachedAdAvailable and adStart so that clearing the list leaves just what the
        // answer causes.
        frames();
        events.clear();
        EXPECT_TRUE(ads.answerAd(c.answer));
        EXPECT_FALSE(shown("Video ad"));
        frames();
        EXPECT_EQ(describe(events), c.events);
    }
}

} // namespace
