// Store purchases of consumable products ("google" or "apple"): set-up, product
// information, purchases, consumption and transaction events. A desktop sandbox asks
// "Buy <product> for $<price>?" in the app's window; a fake lets tests and scripts answer.
#pragma once

#include "engine/platform/event_pump.hpp"
#include "engine/scope.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Engine;
namespace detail {
class SandboxDialog;
}

enum class TransactionState { purchased, cancelled, failed, restored, consumed, refunded };
// "purchased", "cancelled", "failed", "restored", "consumed", "refunded".
const char* transactionStateName(TransactionState s);

struct Transaction {
    TransactionState state = TransactionState::failed;
    std::string productId;
    std::string identifier; // the store's id of this transaction
    std::string errorText;  // failed: why
};
using TransactionListener = std::function<void(const Transaction&)>;

struct Product {
    std::string productId;
    std::string title; // "pack 2"
    std::string price; // as shown after "$": "0.99", "13 mxn"
};

struct ProductsReply {
    std::vector<Product> products;              // the ids the store knows, in the order asked
    std::vector<std::string> invalidProductIds; // the ids it does not
};
using ProductsCallback = std::function<void(const ProductsReply&)>;

class Store {
  public:
    virtual ~Store() = default;
    // Sets the store up for "google" or "apple" with the transaction listener (replacing
    // an earlier one). Any other name sets nothing up and returns false.
    virtual bool init(const std::string& storeName, const Scope& owner, TransactionListener listener) = 0;
    virtual bool isActive() const = 0;
    virtual bool canLoadProducts() const = 0;
    virtual void loadProducts(std::vector<std::string> productIds, const Scope& owner, ProductsCallback done) = 0;
    // Buys each product of the list, one after the other; each ends in a transaction event.
    virtual void purchase(std::vector<std::string> productIds) = 0;
    // Consumes the listed products the player owns ("consumed" events); ids not owned are
    // passed over.
    virtual void consumePurchase(std::vector<std::string> productIds) = 0;
    // Tells the store the app is done with a transaction.
    virtual void finishTransaction(const Transaction& transaction) = 0;
};

// How tests and the automation mode answer a store.
class StoreControl {
  public:
    enum class Answer { approve, cancel, fail };
    virtual ~StoreControl() = default;
    virtual bool purchasePending() const = 0;
    // Ends the oldest pending purchase; false when there is none.
    virtual bool answerPurchase(Answer answer) = 0;
};

// What the sandbox and the fake share: set-up, the catalogue, owned products and the
// transaction events.
class BasicStore : public Store, public StoreControl {
  public:
    BasicStore(Engine& engine, std::vector<Product> catalogue);
    bool init(const std::string& storeName, const Scope& owner, TransactionListener listener) override;
    bool isActive() const override { return active_; }
    bool canLoadProducts() const override { return active_ && canLoad_; }
    void loadProducts(std::vector<std::string> productIds, const Scope& owner, ProductsCallback done) override;
    void purchase(std::vector<std::string> productIds) override;
    void consumePurchase(std::vector<std::string> productIds) override;
    void finishTransaction(const Transaction& transaction) override;
    bool purchasePending() const override { return !pending_.empty(); }
    bool answerPurchase(Answer answer) override;

    // Delivers any transaction to the listener (a restored or refunded one, a purchase
    // left unfinished by an earlier run).
    void deliver(Transaction transaction);
    const std::string& storeName() const { return storeName_; }
    // Purchased transactions not yet finished.
    std::size_t unfinished() const { return unfinished_.size(); }

  protected:
    // A purchase is now the oldest pending one and waits for its answer.
    virtual void presentPurchase(const Product&) {}
    // The answer ended the oldest pending purchase.
    virtual void purchaseEnded() {}
    const Product* findProduct(const std::string& id) const;
    bool canLoad_ = true;

  private:
    detail::EventPump pump_;
    std::vector<Product> catalogue_;
    std::string storeName_;
    bool active_ = false;
    TransactionListener listener_;
    std::deque<Product> pending_;
    std::multiset<std::string> owned_;
    std::set<std::string> unfinished_;
};

// The desktop sandbox: each purchase asks "Buy <title> for $<price>?" with Buy / Cancel.
// A product outside the catalogue fails at once.
class DesktopStore final : public BasicStore {
  public:
    DesktopStore(Engine& engine, std::vector<Product> catalogue);
    ~DesktopStore() override;

  private:
    void presentPurchase(const Product& product) override;
    void purchaseEnded() override;
    Engine& engine_;
    std::unique_ptr<detail::SandboxDialog> dialog_;
};

// Records every call; purchases wait for answerPurchase (or the `store` commands).
class FakeStore final : public BasicStore {
  public:
    using BasicStore::BasicStore;
    void setActive(bool active) { forceInactive_ = !active; }
    void setCanLoadProducts(bool can) { canLoad_ = can; }

    bool init(const std::string& storeName, const Scope& owner, TransactionListener listener) override;
    bool isActive() const override { return !forceInactive_ && BasicStore::isActive(); }
    bool canLoadProducts() const override { return !forceInactive_ && BasicStore::canLoadProducts(); }
    void loadProducts(std::vector<std::string> productIds, const Scope& owner, ProductsCallback done) override;
    void purchase(std::vector<std::string> productIds) override;
    void consumePurchase(std::vector<std::string> productIds) override;
    void finishTransaction(const Transaction& transaction) override;

    const std::vector<std::string>& inits() const { return inits_; }
    const std::vector<std::vector<std::string>>& productLoads() const { return loads_; }
    const std::vector<std::vector<std::string>>& purchases() const { return purchases_; }
    const std::vector<std::vector<std::string>>& consumptions() const { return consumes_; }
    const std::vector<Transaction>& finished() const { return finished_; }

  private:
    bool forceInactive_ = false;
    std::vector<std::string> inits_;
    std::vector<std::vector<std::string>> loads_, purchases_, consumes_;
    std::vector<Transaction> finished_;
};

} // namespace engine
