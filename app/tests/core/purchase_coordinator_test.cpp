// The purchase coordinator over the whole App (fake store, scripted backend): one PLUS_LIFE
// per purchased transaction with the seller's lives, the screen told while it lives, a
// purchase finished after its screen closed, a lost PLUS_LIFE, replies to other requests,
// a stale purchase flag, and a platform without a store.
#include "app/core/purchase_coordinator.hpp"

#include "app/tests/support/app_fixture.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

using Answer = engine::StoreControl::Answer;
using engine::ScriptedReply;
using testing::AppFixture;

// Runs purchases through a whole App whose store and backend answer only when a test tells them
// to. A test calls buy with a screen's scope and a listener, answers the store, which makes the
// coordinator send a PLUS_LIFE request, and then answers that request. The listener's calls and
// the alert titles are recorded as text, so their order can be compared. Every test must call make
// first, since the store pointer and the recordings belong to the App it builds.
class PurchaseCoordinatorTest : public AppFixture {
  protected:
    // Each call builds a new App, so the store pointer is fetched again and the recordings are
    // emptied; the loops below depend on that. The pointer check is an EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    App& make(const std::string& platform) {
        App& app = makeApp(platform);
        app.ui().alert = [this](AlertSpec a) { alerts_.push_back(a.title); };
        store_ = dynamic_cast<engine::FakeStore*>(&app.store());
        EXPECT_NE(store_, nullptr);
        heard_.clear();
        alerts_.clear();
        return app;
    }
    // The callbacks write into the fixture, so one list holds the calls of several purchases in
    // the order they came, such as "sent 2" before "granted 2".
    PurchaseCoordinator::Listener recorder() {
        return {[this](int p) { heard_.push_back("sent " + std::to_string(p)); },
                [this](int p) { heard_.push_back("granted " + std::to_string(p)); },
                [this](int p) { heard_.push_back("failed " + std::to_string(p)); }};
    }
    // Lets the store's 200 ms pass and answers the purchase.
    void answerStore(Answer answer) {
        // 250 ms is past the store's delay. The frames run after the answer give the coordinator
        // time to take it up and send its request.
        app_->engine().advance(250);
        ASSERT_TRUE(store_->answerPurchase(answer));
        app_->engine().runFrames(3);
    }
    std::vector<engine::RecordedRequest> plusLives() const { return requestsTo("/user/plus"); }
    // Answers the oldest held PLUS_LIFE.
    void answerPlus(ScriptedReply reply) {
        // held() gives indexes into requests(), so the address is looked up there. The helper
        // returns after the first match, leaving later grants held for the next call.
        for (const std::size_t i : transport_->held())
            if (transport_->requests()[i].url.find("/user/plus") != std::string::npos) {
                ASSERT_TRUE(transport_->complete(i, std::move(reply)));
                app_->engine().runFrames(3);
                return;
            }
        FAIL() << "no PLUS_LIFE held";
    }
    // The ampersands on both sides make the match exact: lives=1 is not found in lives=10. The
    // body must therefore have a parameter before and after lives.
    static bool sendsLives(const engine::RecordedRequest& r, int lives) {
        return r.body.find("&lives=" + std::to_string(lives) + "&") != std::string::npos;
    }

    engine::FakeStore* store_ = nullptr;
    std::vector<std::string> heard_;
    std::vector<std::string> alerts_;
};

TEST_F(PurchaseCoordinatorTest, EachAnswerOfTheStoreEndsThePurchaseItsOwnWay) {
    struct Row {
        const char* platform;
        PackSeller seller;
        int pack;
        Answer answer;
        std::optional<int> livesSent; // none: no PLUS_LIFE
        std::vector<std::string> heard;
        std::vector<std::string> alerts;
    };
    // The lives follow the seller as well as the pack. Pack 1 bought from buyTime sends 0 lives,
    // and the request still goes out, so zero is not the same as no grant.
    const std::vector<Row> rows = {
        {"Android", PackSeller::buyTime, 2, Answer::approve, 2, {"sent 2", "granted 2"}, {}},
        {"iOS", PackSeller::buyTime, 1, Answer::approve, 0, {"sent 1", "granted 1"}, {}},
        {"Android", PackSeller::lifeShop, 4, Answer::approve, 10, {"sent 4", "granted 4"}, {}},
        {"iOS", PackSeller::lifeShop, 3, Answer::approve, 5, {"sent 3", "granted 3"}, {}},
        {"Android", PackSeller::buyTime, 3, Answer::cancel, std::nullopt, {}, {}},
        {"iOS", PackSeller::buyTime, 3, Answer::fail, std::nullopt, {}, {"Error"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.platform) + " pack " + std::to_string(r.pack));
        App& app = make(r.platform);
        // The scope stands for the screen and has to live until the backend's reply, or the
        // listener would not hear "granted".
        engine::Scope screen;
        ASSERT_TRUE(app.purchases().buy(r.seller, r.pack, screen, recorder()));
        EXPECT_TRUE(app.state().isStore);
        EXPECT_EQ(app.purchases().pendingPurchases(), 1u);
        answerStore(r.answer);
        EXPECT_EQ(app.purchases().pendingPurchases(), 0u);
        // A cancelled purchase ends silently and a failed one shows an alert; neither calls the
        // listener.
        EXPECT_EQ(alerts_, r.alerts);
        EXPECT_FALSE(app.storePurchases().isTrans) << "taken up by the coordinator";
        if (!r.livesSent) {
            EXPECT_TRUE(plusLives().empty());
            EXPECT_EQ(app.purchases().pendingGrants(), 0u);
            EXPECT_EQ(heard_, r.heard);
            continue;
        }
        ASSERT_EQ(plusLives().size(), 1u);
        EXPECT_TRUE(sendsLives(plusLives()[0], *r.livesSent)) << plusLives()[0].body;
        EXPECT_EQ(app.api().buy, r.pack) << "purchase tracking reads the pack bought";
        // The listener hears "sent" while the reply is still held, and "granted" only once it has
        // arrived.
        EXPECT_EQ(heard_, std::vector<std::string>{"sent " + std::to_string(r.pack)});
        answerPlus(ScriptedReply::ok("7"));
        EXPECT_EQ(heard_, r.heard);
        // The reply's number becomes the life count itself: it is 7 whether 0, 2, 5 or 10 lives
        // were sent.
        EXPECT_EQ(app.state().lives, 7);
        EXPECT_FALSE(app.api().isPlus) << "the coordinator took its reply up";
        EXPECT_EQ(app.purchases().pendingGrants(), 0u);
        app.engine().runFrames(5);
        EXPECT_EQ(plusLives().size(), 1u) << "one PLUS_LIFE per transaction";
    }
}

TEST_F(PurchaseCoordinatorTest, APackBoughtAfterItsScreenClosedGetsTheShopsLives) {
    for (const int pack : {1, 2, 3, 4}) {
        SCOPED_TRACE(pack);
        App& app = make("Android");
        {
            // The scope ends with this block, before the store answers, so the purchase has to be
            // finished without its listener.
            engine::Scope card;
            ASSERT_TRUE(app.purchases().buy(PackSeller::buyTime, pack, card, recorder()));
        }
        answerStore(Answer::approve);
        ASSERT_EQ(plusLives().size(), 1u);
        // The shop's number replaces the buyTime one, so pack 1 brings 1 life here instead of 0.
        EXPECT_TRUE(sendsLives(plusLives()[0], packLives(*lifePack(pack), PackSeller::lifeShop)));
        answerPlus(ScriptedReply::ok("12"));
        EXPECT_TRUE(heard_.empty()) << "nobody left to tell";
        EXPECT_EQ(app.state().lives, 12);
    }
}

TEST_F(PurchaseCoordinatorTest, ALostGrantIsToldAndOnlyItsOwnReplyEndsTheWait) {
    App& app = make("Android");
    engine::Scope card;
    ASSERT_TRUE(app.purchases().buy(PackSeller::buyTime, 2, card, recorder()));
    answerStore(Answer::approve);
    // Another PLUS_LIFE's reply (a gift pick) and a bare flag are not this purchase's.
    app.api().lifes = 1;
    // This request goes straight to the API, past the coordinator. It is therefore held[1] below,
    // and held[0] is the purchase's own.
    app.api().requestPOST(api::PLUS_LIFE);
    app.engine().runFrames(2);
    const auto held = transport_->held();
    ASSERT_EQ(held.size(), 2u);
    ASSERT_TRUE(transport_->complete(held[1], ScriptedReply::ok("4")));
    app.engine().runFrames(3);
    // The flag is raised with no reply behind it. A coordinator that trusted the shared flag would
    // end its wait here and report a grant that never came.
    app.api().isPlus = true;
    app.engine().runFrames(3);
    EXPECT_EQ(heard_, std::vector<std::string>{"sent 2"});
    EXPECT_EQ(app.purchases().pendingGrants(), 1u);

    // Only now does the purchase's own request end, and its failure reaches the listener as
    // "failed 2".
    ASSERT_TRUE(transport_->complete(held[0], ScriptedReply::failure()));
    app.engine().runFrames(3);
    EXPECT_EQ(heard_, (std::vector<std::string>{"sent 2", "failed 2"}));
    EXPECT_EQ(app.purchases().pendingGrants(), 0u);
    // The failure flag is cleared too, so it cannot be taken for the result of the next grant.
    EXPECT_FALSE(app.api().isPlusFailed);

    // The next purchase works as the first.
    heard_.clear();
    ASSERT_TRUE(app.purchases().buy(PackSeller::buyTime, 3, card, recorder()));
    answerStore(Answer::approve);
    answerPlus(ScriptedReply::ok("9"));
    EXPECT_EQ(heard_, (std::vector<std::string>{"sent 3", "granted 3"}));
}

TEST_F(PurchaseCoordinatorTest, AStalePurchaseFlagBlocksNothingAndGrantsGoOneAtATime) {
    App& app = make("iOS");
    // The flag is already up before any purchase begins, as if left by an earlier transaction.
    app.storePurchases().isTrans = true;
    engine::Scope shop, card;
    ASSERT_TRUE(app.purchases().buy(PackSeller::lifeShop, 2, shop, recorder()));
    ASSERT_TRUE(app.purchases().buy(PackSeller::buyTime, 4, card, recorder()));
    app.engine().advance(250);
    // Both purchases are approved before a frame runs, so the coordinator finds two transactions
    // at once and has to queue one.
    ASSERT_TRUE(store_->answerPurchase(Answer::approve));
    ASSERT_TRUE(store_->answerPurchase(Answer::approve));
    app.engine().runFrames(3);
    ASSERT_EQ(plusLives().size(), 1u) << "the second waits for the first's reply";
    EXPECT_TRUE(sendsLives(plusLives()[0], 3));
    // Finishing the first grant lets the second go out within the frames this helper runs. Pack 2
    // from the shop sent 3 lives, and pack 4 from buyTime then sends 9.
    answerPlus(ScriptedReply::ok("5"));
    ASSERT_EQ(plusLives().size(), 2u);
    EXPECT_TRUE(sendsLives(plusLives()[1], 9));
    EXPECT_EQ(app.api().buy, 4);
    answerPlus(ScriptedReply::ok("14"));
    EXPECT_EQ(heard_, (std::vector<std::string>{"sent 2", "granted 2", "sent 4", "granted 4"}));
    EXPECT_EQ(app.state().lives, 14);
}

// On a platform without a store buy returns false, and the caller must not wait for a listener
// call.
TEST_F(PurchaseCoordinatorTest, WithoutAStoreEachPressShowsTheNoticeAndNothingWaits) {
    App& app = make("Linux");
    engine::Scope card;
    for (int press = 0; press < 2; ++press)
        EXPECT_FALSE(app.purchases().buy(PackSeller::buyTime, 1, card, recorder()));
    // Half a second passes so that a late store answer or a second notice would show up in the
    // checks below.
    app.engine().advance(500);
    EXPECT_EQ(alerts_, (std::vector<std::string>{"Notice", "Notice"}));
    EXPECT_TRUE(store_->purchases().empty());
    EXPECT_EQ(app.purchases().pendingPurchases(), 0u);
    // The busy indicator must not stay on, as no answer would come to remove it.
    EXPECT_FALSE(app.systemUi().activityIndicatorShown());
    EXPECT_TRUE(heard_.empty());
}

} // namespace
} // namespace plinkora
