// Store purchases: the fake end to end (set-up, products, purchases, consumption,
// finishing) and the sandbox's "Buy ... for $...?" dialog reaching the same events.
#include "platform_fixture.hpp"

#include "engine/platform/store.hpp"
#include "engine/widgets/system_ui.hpp"

namespace {

using engine::DesktopStore;
using engine::FakeStore;
using engine::Product;
using engine::ProductsReply;
using engine::Scope;
using engine::StoreControl;
using engine::Transaction;
using engine::TransactionState;
using SA = StoreControl::Answer;

// Each row is id, title and price text. The sandbox dialog builds its question from the last two,
// so {"10", "pack 2", "26 mxn"} is asked as "Buy pack 2 for $26 mxn?". A changed row also needs
// the literal questions, ids and orders in the tests below changed.
const std::vector<Product> kCatalogue = {
    {"1", "pack 1", "13 mxn"}, {"10", "pack 2", "26 mxn"}, {"20", "pack 3", "49 mxn"}, {"40", "pack 4", "79 mxn"}};

// Holds what the tests share: the scope a listener is tied to, and the list it fills. A test sets
// a store up with record, acts on it, runs frames() and then reads events, because transactions
// are delivered in a later frame and not inside the call that caused them. The store is a local of
// each test, so it goes before these members do.
class Store : public plktest::PlatformTest {
  protected:
    Scope app;
    std::vector<Transaction> events;
    // Captures this, so it is valid only while the fixture lives. A new fixture is built per test,
    // but events carries over between the cases of a loop inside one test.
    engine::TransactionListener record = [this](const Transaction& t) { events.push_back(t); };
};

TEST_F(Store, SetUpOnlyForGoogleOrApple) {
    struct Case {
        const char* name;
        bool active;
    };
    for (const Case c : {Case{"google", true}, Case{"apple", true}, Case{"amazon", false}, Case{"", false}}) {
        // A new store per case, so an earlier successful set-up cannot make a refused one look
        // active.
        FakeStore store(*engine, kCatalogue);
        EXPECT_FALSE(store.isActive());
        EXPECT_EQ(store.init(c.name, app, record), c.active) << c.name;
        EXPECT_EQ(store.isActive(), c.active) << c.name;
        EXPECT_EQ(store.canLoadProducts(), c.active) << c.name;
        // The attempt is recorded even when init refuses the name and returns false.
        EXPECT_EQ(store.inits(), std::vector<std::string>{c.name});
    }
}

TEST_F(Store, FakePurchaseEndsAsAnsweredAndIsFinishedWithTheStore) {
    struct Case {
        SA answer;
        TransactionState state;
    };
    const std::vector<Case> cases = {{SA::approve, TransactionState::purchased},
                                     {SA::cancel, TransactionState::cancelled},
                                     {SA::fail, TransactionState::failed}};
    for (const auto& c : cases) {
        // Without this the second case would find two events and fail the size check.
        events.clear();
        FakeStore store(*engine, kCatalogue);
        store.init("google", app, record);
        // Nothing is pending yet, so the answer is refused. It must not be kept for the purchase
        // that follows.
        EXPECT_FALSE(store.answerPurchase(c.answer));
        store.purchase({"20"});
        EXPECT_EQ(store.purchases(), (std::vector<std::vector<std::string>>{{"20"}}));
        ASSERT_TRUE(store.purchasePending());
        EXPECT_TRUE(store.answerPurchase(c.answer));
        EXPECT_FALSE(store.purchasePending());
        // The pending state ends at once, but the event waits for a frame, so the listener is not
        // entered from inside answerPurchase.
        EXPECT_TRUE(events.empty()) << "delivered inside the call";
        frames();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].state, c.state) << engine::transactionStateName(c.state);
        EXPECT_EQ(events[0].productId, "20");
        EXPECT_FALSE(events[0].identifier.empty());
        // An approved purchase stays unfinished until the app finishes it. A cancelled or failed
        // one owes nothing.
        EXPECT_EQ(store.unfinished(), c.state == TransactionState::purchased ? 1u : 0u);
        // Called for all three outcomes: where the count is already 0 it must stay 0, and the call
        // is still recorded in finished().
        store.finishTransaction(events[0]);
        EXPECT_EQ(store.unfinished(), 0u);
        ASSERT_EQ(store.finished().size(), 1u);
        EXPECT_EQ(store.finished()[0].identifier, events[0].identifier);
    }
}

TEST_F(Store, UnknownProductsAndAnInactiveStoreFailAtOnce) {
    FakeStore store(*engine, kCatalogue);
    store.purchase({"10"}); // before set-up: no listener to tell
    EXPECT_FALSE(store.purchasePending());
    store.init("google", app, record);
    store.purchase({"99"});
    // Set-up has already succeeded, so the listener is known and the next purchase is reported as
    // failed instead of passing unheard.
    store.setActive(false);
    EXPECT_FALSE(store.isActive());
    store.purchase({"10"});
    EXPECT_FALSE(store.purchasePending());
    frames();
    // Three purchases give two events: the first "10" had no listener, while "99" and the second
    // "10" each fail, in call order.
    ASSERT_EQ(events.size(), 2u);
    for (const auto& t : events) {
        EXPECT_EQ(t.state, TransactionState::failed);
        EXPECT_FALSE(t.errorText.empty());
    }
    EXPECT_EQ(events[0].productId, "99");
    EXPECT_EQ(events[1].productId, "10");
}

TEST_F(Store, ConsumingReportsOnlyOwnedProducts) {
    FakeStore store(*engine, kCatalogue);
    store.init("google", app, record);
    store.purchase({"10"});
    store.answerPurchase(SA::approve);
    // Flushes the purchased event before the clear, or it would arrive later and be counted with
    // the consumed one.
    frames();
    events.clear();
    // Just "10" is owned here. The other three ids give no event at all, not a failed one.
    store.consumePurchase({"1", "10", "20", "40"});
    store.consumePurchase({"10"}); // consumed already
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].state, TransactionState::consumed);
    EXPECT_EQ(events[0].productId, "10");
    // Counts calls, not products or events: five ids in two calls make 2.
    EXPECT_EQ(store.consumptions().size(), 2u);
}

TEST_F(Store, ProductLoadsSplitKnownAndUnknownIds) {
    FakeStore store(*engine, kCatalogue);
    store.init("apple", app, record);
    std::vector<ProductsReply> replies;
    auto keep = [&](const ProductsReply& r) { replies.push_back(r); };
    // Products come back in the order asked, "40" before "1", although the catalogue lists "1"
    // first. The unknown id is set apart and does not spoil the load.
    store.loadProducts({"40", "nope", "1"}, app, keep);
    // Switched off before any frame has run, yet the first load still returns its two products:
    // what a load yields is settled when it is called, not when it is delivered.
    store.setCanLoadProducts(false);
    EXPECT_FALSE(store.canLoadProducts());
    store.loadProducts({"1"}, app, keep);
    frames();
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(replies[0].products.size(), 2u);
    EXPECT_EQ(replies[0].products[0].productId, "40");
    EXPECT_EQ(replies[0].products[1].productId, "1");
    EXPECT_EQ(replies[0].invalidProductIds, std::vector<std::string>{"nope"});
    // A refused load still gets a reply, an empty one, so a caller waiting for it is not left
    // hanging.
    EXPECT_TRUE(replies[1].products.empty());
    EXPECT_EQ(store.productLoads().size(), 2u);
}

TEST_F(Store, DeliveredTransactionsReachTheListenerAndAnEndedScopeHearsNothing) {
    FakeStore store(*engine, kCatalogue);
    {
        Scope screen;
        // Ends the scope the listener was tied to while the store itself lives on.
        store.init("google", screen, record);
    }
    store.deliver(Transaction{TransactionState::purchased, "1", "old", ""});
    frames();
    EXPECT_TRUE(events.empty());
    // Sets the same store up again with a live scope. The transaction delivered in between is not
    // replayed, so one event is expected below.
    store.init("google", app, record);
    // Delivered with no identifier. The store has to supply one, as the last check shows.
    store.deliver(Transaction{TransactionState::restored, "1", "", ""});
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].state, TransactionState::restored);
    EXPECT_FALSE(events[0].identifier.empty());
}

TEST_F(Store, SandboxDialogButtonsReachTheTransactionEventsOneAtATime) {
    DesktopStore store(*engine, kCatalogue);
    store.init("google", app, record);
    // Two ids in one call become two questions in turn. The first is on screen as soon as purchase
    // returns, without a frame.
    store.purchase({"10", "40"});
    ASSERT_TRUE(shown("Buy pack 2 for $26 mxn?"));
    EXPECT_FALSE(shown("Buy pack 4 for $79 mxn?")) << "the second purchase asked before the first ended";
    ASSERT_TRUE(tap("Buy"));
    ASSERT_TRUE(shown("Buy pack 4 for $79 mxn?"));
    EXPECT_FALSE(shown("Buy pack 2 for $26 mxn?"));
    ASSERT_TRUE(tap("Cancel"));
    EXPECT_FALSE(store.purchasePending());
    EXPECT_FALSE(shown("Buy pack 4 for $79 mxn?"));
    store.purchase({"1"});
    // An answer given from code must take the dialog down just as a tap on its buttons does.
    EXPECT_TRUE(store.answerPurchase(SA::fail));
    EXPECT_FALSE(shown("Buy pack 1 for $13 mxn?"));
    frames();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].state, TransactionState::purchased);
    EXPECT_EQ(events[0].productId, "10");
    EXPECT_EQ(events[1].state, TransactionState::cancelled);
    EXPECT_EQ(events[1].productId, "40");
    EXPECT_EQ(events[2].state, TransactionState::failed);
}

// The app shows its activity indicator before it buys; the store's own dialog must still
// take the player's answer, as a platform's purchase sheet does over an app.
TEST_F(Store, SandboxDialogTakesTouchesOverTheActivityIndicator) {
    engine::SystemUi ui(*engine);
    DesktopStore store(*engine, kCatalogue);
    store.init("google", app, record);
    ui.setActivityIndicator(true);
    store.purchase({"10"});
    frames(2);
    ui.setActivityIndicator(true); // raised again while the dialog is up
    frames();
    ASSERT_TRUE(tap("Buy"));
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].state, TransactionState::purchased);
    // Buying does not lower the indicator; that stays with whoever raised it.
    EXPECT_TRUE(ui.activityIndicatorShown());
}

} // namespace
