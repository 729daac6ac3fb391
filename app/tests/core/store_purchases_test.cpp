// Store purchases through the fake store on the engine's virtual clock: the deferred read
// of `buy`, approved, cancelled and failed transactions, an inactive store, a stale
// purchase, and platforms without a store.
#include "app/core/store_purchases.hpp"

#include "app/core/file_store.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include "engine/engine.hpp"
#include "engine/scripted_transport.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

using Answer = engine::StoreControl::Answer;
using Ids = std::vector<std::string>;

// The catalogue holds the products of both platforms: 1_, 2, 3 and 4 are the iOS packs, and 1, 10,
// 20 and 40 the Android ones. Any row can therefore buy its pack without a catalogue of its own.
std::vector<engine::Product> catalogue() {
    std::vector<engine::Product> out;
    for (const char* id : {"1_", "2", "3", "4", "1", "10", "20", "40"})
        out.push_back({id, std::string("pack ") + id, "13"});
    return out;
}

// The fixture wires StorePurchases to a fake store, the engine's timers and two recording
// callbacks. The engine is declared before the store, the client and the purchases object, so it
// is destroyed after them.
class StorePurchasesTest : public ::testing::Test {
  protected:
    // Each call builds a new store, client and purchases object for the platform, so the store's
    // records start empty. The engine, alerts_ and indicator_ carry over, which is why the tables
    // clear the last two themselves between rows.
    void make(const std::string& platform) {
        store_ = std::make_unique<engine::FakeStore>(eng_, catalogue());
        api_ = std::make_unique<ApiClient>(
            ApiClient::Deps{state_, files_, settings_, http_, "dev-42", platform, {}, [] { return 1798000000; }, {}});
        // Alerts and switches of the busy indicator are recorded in order instead of being shown,
        // so a test can check both how many there were and their sequence.
        purchases_ = std::make_unique<StorePurchases>(StorePurchases::Deps{
            *store_, eng_.timers(), *api_, platform, [this](AlertSpec a) { alerts_.push_back(std::move(a)); },
            [this](bool shown) { indicator_.push_back(shown); }});
    }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> out;
        for (const auto& a : alerts_)
            out.push_back(a.title);
        return out;
    }

    engine::Engine eng_;
    SharedState state_;
    FileStore files_;
    Settings settings_;
    engine::Http http_{std::make_unique<engine::ScriptedTransport>()};
    std::unique_ptr<engine::FakeStore> store_;
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<StorePurchases> purchases_;
    std::vector<AlertSpec> alerts_;
    std::vector<bool> indicator_;
};

TEST_F(StorePurchasesTest, PackIsReadFromBuyWhenTheTimerFires) {
    struct Row {
        const char* platform;
        const char* store;
        Ids loaded; // product information asked for first
        const char* bought;
    };
    // Pack 3 is the third product of the platform's list: "20" from 1, 10, 20, 40 on Android, and
    // "3" from 1_, 2, 3, 4 on iOS. The name "iPhone OS" is treated like "iOS".
    for (const Row& r : std::vector<Row>{{"Android", "google", {}, "20"},
                                         {"iOS", "apple", {"1_", "2", "3", "4"}, "3"},
                                         {"iPhone OS", "apple", {"1_", "2", "3", "4"}, "3"}}) {
        SCOPED_TRACE(r.platform);
        indicator_.clear();
        make(r.platform);
        purchases_->checkStore();
        EXPECT_EQ(store_->inits(), Ids{r.store});
        // buy is 1 during the call and 3 afterwards. If buyTry read it at once, the purchase would
        // be for "1" or "1_" instead of the third pack.
        api_->buy = 1;
        purchases_->buyTry();
        api_->buy = 3; // set by the caller just after the call
        EXPECT_EQ(indicator_, std::vector<bool>{true});
        // Nothing has been bought at 150 ms and the purchase is there at 250 ms, so the timer that
        // reads buy fires between the two. The indicator does not wait for it and is already on.
        eng_.advance(150);
        EXPECT_TRUE(store_->purchases().empty());
        eng_.advance(100);
        // Android asks for no product information, so the expected value is an empty list of
        // loads, not a list holding one empty load.
        EXPECT_EQ(store_->productLoads(), r.loaded.empty() ? std::vector<Ids>{} : std::vector<Ids>{r.loaded});
        EXPECT_EQ(store_->purchases(), std::vector<Ids>{Ids{r.bought}});
        EXPECT_TRUE(alerts_.empty());
    }
}

TEST_F(StorePurchasesTest, EveryTransactionIsHandledAndFinished) {
    struct Row {
        const char* platform;
        Answer answer;
        bool isTrans;
        std::vector<Ids> consumed;
        std::vector<std::string> alerts;
    };
    // An approved purchase sets isTrans; on Android it also consumes the whole product list, not
    // just the pack that was bought, while iOS consumes nothing. A cancelled purchase ends
    // silently, and a failed one shows the alert.
    const std::vector<Row> rows = {
        {"Android", Answer::approve, true, {{"1", "10", "20", "40"}}, {}},
        {"iOS", Answer::approve, true, {}, {}},
        {"Android", Answer::cancel, false, {}, {}},
        {"Android", Answer::fail, false, {}, {"Error"}},
        {"iOS", Answer::fail, false, {}, {"Error"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.platform) + " " + std::to_string(static_cast<int>(r.answer)));
        alerts_.clear();
        indicator_.clear();
        make(r.platform);
        purchases_->checkStore();
        api_->buy = 2;
        purchases_->buyTry();
        // 300 ms is past the delay of buyTry, so the purchase is now waiting in the store.
        // answerPurchase is asserted because the checks that follow mean nothing without an
        // answered purchase.
        eng_.advance(300);
        ASSERT_TRUE(store_->answerPurchase(r.answer));
        eng_.advance(100);
        EXPECT_EQ(purchases_->isTrans, r.isTrans);
        EXPECT_EQ(store_->consumptions(), r.consumed);
        EXPECT_EQ(alertTitles(), r.alerts);
        if (!r.alerts.empty()) {
            EXPECT_EQ(alerts_[0].text, "La transacción no fue exitosa, intentelo más tarde");
            EXPECT_EQ(alerts_[0].buttons, Ids{"OK"});
        }
        // The indicator must go on and off exactly once whatever the outcome, so a cancelled or
        // failed purchase does not leave it showing.
        EXPECT_EQ(indicator_, (std::vector<bool>{true, false}));
        // front() on an empty vector is undefined, so the list is asserted to have an entry first.
        // Pack 2 is "10" on Android and "2" on iOS.
        ASSERT_FALSE(store_->finished().empty());
        EXPECT_EQ(store_->finished().front().productId,
                  StorePurchases::productId(StorePurchases::platformOf(r.platform), 2));
        // Cancelled and failed transactions must be finished too, not only approved ones.
        EXPECT_EQ(store_->unfinished(), 0u);
        // A new purchase does not clear a purchase not yet taken up.
        purchases_->buyTry();
        eng_.advance(300);
        EXPECT_EQ(purchases_->isTrans, r.isTrans);
    }
}

TEST_F(StorePurchasesTest, PurchasesThatCannotStartEndAtOnceWithTheAlert) {
    struct Row {
        const char* what;
        const char* platform;
        bool setUp;
        bool active;
        int pack;
    };
    // Packs count from 1 to 4, so 0 and 5 lie just outside the list at either end. The other rows
    // keep a valid pack and leave the store inactive or not set up, so each row has a single
    // reason to fail.
    for (const Row& r : std::vector<Row>{{"inactive Android store", "Android", true, false, 1},
                                         {"Android store never set up", "Android", false, true, 1},
                                         {"iOS store never set up", "iOS", false, true, 1},
                                         {"no pack named", "Android", true, true, 0},
                                         {"a pack past the list", "iOS", true, true, 5}}) {
        SCOPED_TRACE(r.what);
        alerts_.clear();
        indicator_.clear();
        make(r.platform);
        // The store is made inactive before checkStore runs, so the set-up already meets it in
        // that state.
        store_->setActive(r.active);
        if (r.setUp) purchases_->checkStore();
        api_->buy = r.pack;
        purchases_->buyTry();
        eng_.advance(300);
        EXPECT_TRUE(store_->purchases().empty());
        EXPECT_EQ(alertTitles(), Ids{"Error"});
        // The indicator still goes on and then off again, so a purchase that cannot start leaves
        // nothing on the screen but the alert.
        EXPECT_EQ(indicator_, (std::vector<bool>{true, false}));
    }
}

TEST_F(StorePurchasesTest, StalePurchaseSetsIsTransUntilACallerResetsIt) {
    make("Android");
    purchases_->checkStore();
    engine::Transaction stale;
    stale.state = engine::TransactionState::purchased;
    stale.productId = "10";
    // The transaction arrives without any buyTry before it, as one left over from an earlier run
    // would, and it is still taken up and finished.
    store_->deliver(stale);
    eng_.advance(100);
    EXPECT_TRUE(purchases_->isTrans);
    EXPECT_EQ(store_->unfinished(), 0u);
    // A further second passes to show that no timer clears isTrans; the caller that takes up the
    // purchase has to set it back to false.
    eng_.advance(1000);
    EXPECT_TRUE(purchases_->isTrans);

    // isTrans is still true from the step before, so it is cleared by hand first. Restored and
    // refunded transactions must leave it false and yet be finished, which the last entry of
    // finished() shows.
    for (auto state : {engine::TransactionState::restored, engine::TransactionState::refunded}) {
        purchases_->isTrans = false;
        engine::Transaction t;
        t.state = state;
        t.productId = "1";
        store_->deliver(t);
        eng_.advance(100);
        EXPECT_FALSE(purchases_->isTrans);
        EXPECT_EQ(store_->finished().back().state, state);
    }
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(StorePurchasesTest, OtherPlatformsShowTheNoticeAndBuyNothing) {
    for (const char* platform : {"Linux", "Mac OS X", "Windows"}) {
        SCOPED_TRACE(platform);
        alerts_.clear();
        indicator_.clear();
        make(platform);
        purchases_->checkStore();
        // The notice comes from checkStore alone. buyTry then adds no second alert, does not touch
        // the indicator and buys nothing, so the count of alerts is still 1 at the end.
        ASSERT_EQ(alertTitles(), Ids{"Notice"});
        EXPECT_EQ(alerts_[0].text, kStoreNoticeText);
        EXPECT_EQ(alerts_[0].buttons, Ids{"OK"});
        EXPECT_TRUE(store_->inits().empty());
        api_->buy = 1;
        purchases_->buyTry();
        eng_.advance(300);
        EXPECT_TRUE(indicator_.empty());
        EXPECT_TRUE(store_->purchases().empty());
        EXPECT_EQ(alerts_.size(), 1u);
    }
}

} // namespace
} // namespace plinkora
