// Store purchases: the shared workings, the desktop sandbox's dialog and the fake.
#include "engine/platform/store.hpp"

#include "sandbox_dialog.hpp"

#include "engine/crypto.hpp"
#include "engine/log.hpp"

#include <algorithm>

namespace engine {

// The switch has no default, which lets a compiler point out a state added later; a value outside
// the enumeration reads as "failed".
const char* transactionStateName(TransactionState s) {
    switch (s) {
    case TransactionState::purchased: return "purchased";
    case TransactionState::cancelled: return "cancelled";
    case TransactionState::failed: return "failed";
    case TransactionState::restored: return "restored";
    case TransactionState::consumed: return "consumed";
    case TransactionState::refunded: return "refunded";
    }
    return "failed";
}

namespace {
// Eight random bytes, written as 16 hex digits.
std::string newTransactionId() { return crypto::toHex(crypto::randomBytes(8)); }

// Failures that never reached the purchase queue still get an identifier of their own.
Transaction failedTransaction(const std::string& id, std::string why) {
    Transaction t;
    t.state = TransactionState::failed;
    t.productId = id;
    t.identifier = newTransactionId();
    t.errorText = std::move(why);
    return t;
}
} // namespace

BasicStore::BasicStore(Engine& engine, std::vector<Product> catalogue)
    : pump_(engine), catalogue_(std::move(catalogue)) {}

// An unknown store name changes nothing: an earlier successful init keeps its name, listener and
// active state.
bool BasicStore::init(const std::string& storeName, const Scope& owner, TransactionListener listener) {
    if (storeName != "google" && storeName != "apple") {
        logLine("[store] unknown store " + storeName);
        return false;
    }
    storeName_ = storeName;
    active_ = true;
    listener_ = owner.bind<const Transaction&>(std::move(listener));
    return true;
}

// The result points into catalogue_ and is null for an unknown id; it must not be kept beyond a
// change to the catalogue.
const Product* BasicStore::findProduct(const std::string& id) const {
    auto it = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const Product& p) { return p.productId == id; });
    return it == catalogue_.end() ? nullptr : &*it;
}

// Each requested id ends up in exactly one of the two lists, in the order given. When products
// cannot be loaded, all of them are reported as invalid.
void BasicStore::loadProducts(std::vector<std::string> productIds, const Scope& owner, ProductsCallback done) {
    ProductsReply reply;
    for (const auto& id : productIds) {
        if (const Product* p = canLoadProducts() ? findProduct(id) : nullptr)
            reply.products.push_back(*p);
        else
            reply.invalidProductIds.push_back(id);
    }
    pump_.post([done = owner.bind<const ProductsReply&>(std::move(done)), reply] { done(reply); });
}

void BasicStore::purchase(std::vector<std::string> productIds) {
    for (const auto& id : productIds) {
        // With no listener there is nobody to receive a failed transaction, so the refusal is only
        // logged and the loop goes on to the next id.
        if (!listener_) {
            logLine("[store] purchase of " + id + " before the store was set up");
            continue;
        }
        const Product* p = findProduct(id);
        if (!isActive() || !p) {
            // Refused purchases are reported straight away and do not wait behind the pending
            // ones.
            deliver(failedTransaction(id, !isActive() ? "the store is not active" : "unknown product " + id));
            continue;
        }
        pending_.push_back(*p);
        // Only one purchase is presented at a time. Buying a and b presents a, as the size is then
        // 1; b makes it 2 and waits until answerPurchase moves on.
        if (pending_.size() == 1) presentPurchase(pending_.front());
    }
}

// Answers the purchase at the front of the queue; returns false when none is pending.
bool BasicStore::answerPurchase(Answer answer) {
    if (pending_.empty()) return false;
    // A copy, because pop_front destroys the queued element.
    const Product product = pending_.front();
    pending_.pop_front();
    Transaction t;
    t.productId = product.productId;
    t.identifier = newTransactionId();
    switch (answer) {
    case Answer::approve:
        t.state = TransactionState::purchased;
        // Ownership is what consumePurchase checks later; a cancelled or failed purchase does not
        // touch it.
        owned_.insert(product.productId);
        unfinished_.insert(t.identifier);
        break;
    case Answer::cancel: t.state = TransactionState::cancelled; break;
    case Answer::fail:
        t.state = TransactionState::failed;
        t.errorText = "the purchase failed";
        break;
    }
    // Must come before the next purchase is presented: the sandbox drops its dialog here, and in
    // the other order it would drop the new one.
    purchaseEnded();
    deliver(std::move(t));
    // The next purchase is presented at once, while the listener hears about this one when the
    // pump runs.
    if (!pending_.empty()) presentPurchase(pending_.front());
    return true;
}

void BasicStore::consumePurchase(std::vector<std::string> productIds) {
    for (const auto& id : productIds) {
        auto it = owned_.find(id);
        // An id that is not owned is passed over without an event.
        if (it == owned_.end()) continue;
        owned_.erase(it);
        Transaction t;
        t.state = TransactionState::consumed;
        t.productId = id;
        t.identifier = newTransactionId();
        deliver(std::move(t));
    }
}

// Ends the app's duty for a delivered purchase; a transaction that is not in unfinished_ is
// ignored.
void BasicStore::finishTransaction(const Transaction& transaction) { unfinished_.erase(transaction.identifier); }

// Purchased and restored transactions stay in unfinished_ until the app finishes them; the other
// states need no such step.
void BasicStore::deliver(Transaction transaction) {
    if (transaction.state == TransactionState::purchased || transaction.state == TransactionState::restored) {
        // The identifier is the key used by finishTransaction, so one is made up when the caller
        // left it empty.
        if (transaction.identifier.empty()) transaction.identifier = newTransactionId();
        unfinished_.insert(transaction.identifier);
    }
    pump_.post([listener = listener_, transaction] {
        if (listener) listener(transaction);
    });
}

// ---- Desktop sandbox ----

DesktopStore::DesktopStore(Engine& engine, std::vector<Product> catalogue)
    : BasicStore(engine, std::move(catalogue)), engine_(engine) {}

DesktopStore::~DesktopStore() = default;

// The product is used only to build the text. Both buttons go through answerPurchase, the same
// route automation takes.
void DesktopStore::presentPurchase(const Product& product) {
    dialog_ = std::make_unique<detail::SandboxDialog>(
        engine_, detail::DialogSpec{"store_purchase",
                                    "Store",
                                    "Buy " + product.title + " for $" + product.price + "?",
                                    {{"Cancel", "store_cancel_button", [this] { answerPurchase(Answer::cancel); }},
                                     {"Buy", "store_buy_button", [this] { answerPurchase(Answer::approve); }}}});
}

// Runs in the middle of answerPurchase, often from a button of this dialog, which is why
// SandboxDialog presses a copy of its callback.
void DesktopStore::purchaseEnded() { dialog_.reset(); }

// ---- Fake ----

bool FakeStore::init(const std::string& storeName, const Scope& owner, TransactionListener listener) {
    // The name is recorded even when the base class then refuses it.
    inits_.push_back(storeName);
    return BasicStore::init(storeName, owner, std::move(listener));
}

void FakeStore::loadProducts(std::vector<std::string> productIds, const Scope& owner, ProductsCallback done) {
    // The list is copied into the record before it is moved on; after the move its contents could
    // not be relied on.
    loads_.push_back(productIds);
    BasicStore::loadProducts(std::move(productIds), owner, std::move(done));
}

void FakeStore::purchase(std::vector<std::string> productIds) {
    // Records one entry per call, with all its ids, whether or not the purchases are accepted.
    purchases_.push_back(productIds);
    BasicStore::purchase(std::move(productIds));
}

void FakeStore::consumePurchase(std::vector<std::string> productIds) {
    // Keeps the ids as requested, including those that are not owned and so lead to no event.
    consumes_.push_back(productIds);
    BasicStore::consumePurchase(std::move(productIds));
}

void FakeStore::finishTransaction(const Transaction& transaction) {
    // Recorded even if the transaction was unknown or already finished, so a test can spot
    // repeated calls.
    finished_.push_back(transaction);
    BasicStore::finishTransaction(transaction);
}

} // namespace engine
