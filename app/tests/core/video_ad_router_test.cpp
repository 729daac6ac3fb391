// The rewarded video routing: set-up once with the platform's application id, a shown ad's
// events to the offer that showed it, "cachedAdAvailable" to the offer up, nothing to an
// offer that has closed.
#include "app/core/video_ad_router.hpp"

#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include "engine/engine.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

using Answer = engine::AdControl::Answer;
using Events = std::vector<std::string>;

class VideoAdRouterTest : public ::testing::Test {
  protected:
    VideoAdRouterTest() {
        settings_.ads.androidAppId = "android-app";
        settings_.ads.iosAppId = "ios-app";
    }
    VideoAdRouter& make(const std::string& platform) {
        router_ = std::make_unique<VideoAdRouter>(VideoAdRouter::Deps{ads_, state_, settings_, platform});
        return *router_;
    }
    engine::AdListener recorder(Events& into) {
        return [&into](const engine::AdEvent& ev) {
            into.push_back(ev.type + (ev.isError ? " error" : "") + (ev.isCompletedView ? " completed" : ""));
        };
    }
    void settle() { eng_.runFrames(2); }

    engine::Engine eng_;
    engine::FakeRewardedVideo ads_{eng_};
    SharedState state_;
    Settings settings_;
    std::unique_ptr<VideoAdRouter> router_;
};

TEST_F(VideoAdRouterTest, TheServiceIsSetUpOncePerRunWithThePlatformsId) {
    for (const auto& [platform, id] : std::vector<std::pair<std::string, std::string>>{
             {"Android", "android-app"}, {"iOS", "ios-app"}, {"iPhone OS", "ios-app"}, {"Linux", ""}}) {
        SCOPED_TRACE(platform);
        state_.isAds = false;
        const std::size_t before = ads_.inits().size();
        VideoAdRouter& r = make(platform);
        EXPECT_EQ(r.appId(), id);
        EXPECT_TRUE(r.setUpOnce());
        EXPECT_FALSE(r.setUpOnce());
        EXPECT_TRUE(state_.isAds);
        ASSERT_EQ(ads_.inits().size(), before + 1);
        EXPECT_EQ(ads_.inits().back().provider, "vungle");
        EXPECT_EQ(ads_.inits().back().appId, id);
    }
}

TEST_F(VideoAdRouterTest, AShownAdsEventsGoToTheOfferThatShowedIt) {
    VideoAdRouter& r = make("Android");
    Events card, doors;
    auto cardScope = std::make_unique<engine::Scope>();
    const int cardId = r.attach(*cardScope, recorder(card));
    r.setUpOnce();
    ads_.makeAdReady();
    settle();
    EXPECT_EQ(card, Events{"cachedAdAvailable"});

    ASSERT_TRUE(r.isAdAvailable());
    r.show(cardId);
    EXPECT_EQ(ads_.shows(), Events{"incentivized"});
    // The gift doors come up while the card's ad plays: the ad's events stay the card's.
    engine::Scope doorsScope;
    r.attach(doorsScope, recorder(doors));
    ASSERT_TRUE(ads_.answerAd(Answer::complete));
    settle();
    EXPECT_EQ(card, (Events{"cachedAdAvailable", "adStart", "adView completed", "adEnd"}));
    EXPECT_TRUE(doors.empty());
    ads_.makeAdReady();
    settle();
    EXPECT_EQ(doors, Events{"cachedAdAvailable"}) << "the offer up hears the cache";
    EXPECT_EQ(card.size(), 4u);

    // A closed offer hears nothing, also of the ad it showed.
    r.show(cardId);
    cardScope.reset();
    ASSERT_TRUE(ads_.answerAd(Answer::skip));
    settle();
    EXPECT_EQ(card.size(), 4u);
    EXPECT_EQ(doors, Events{"cachedAdAvailable"});
}

TEST_F(VideoAdRouterTest, EventsWithNoOfferUpAreDropped) {
    VideoAdRouter& r = make("iOS");
    Events heard;
    {
        engine::Scope gone;
        r.attach(gone, recorder(heard));
        r.setUpOnce();
    }
    ads_.makeAdReady();
    settle();
    EXPECT_TRUE(heard.empty());

    // An offer that comes up later hears the next events, an error start included.
    engine::Scope card;
    const int id = r.attach(card, recorder(heard));
    r.show(id);
    ASSERT_TRUE(ads_.answerAd(Answer::error));
    settle();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "adStart error");
}

} // namespace
} // namespace plinkora
