// Store purchases: set-up, the deferred purchase and the transaction handler.
#include "app/core/store_purchases.hpp"
#include "app/core/platform_names.hpp"

#include "engine/log.hpp"

#include <vector>

namespace plinkora {

namespace {

constexpr std::string_view kLog = "[Store]----->";

void log(const std::string& text) { engine::logLine(std::string(kLog) + " " + text); }

template <std::size_t N> std::vector<std::string> allOf(const std::array<std::string_view, N>& ids) {
    return {ids.begin(), ids.end()};
}

} // namespace

StorePurchases::Platform StorePurchases::platformOf(std::string_view name) {
    if (isAndroid(name)) return Platform::android;
    if (isIos(name)) return Platform::ios;
    return Platform::other;
}

std::optional<std::string> StorePurchases::productId(Platform platform, int pack) {
    // The range check guards the table index below: pack 3 on Android reads place 2, "20", while
    // pack 0 or 5 never reaches the table.
    if (pack < 1 || pack > 4 || platform == Platform::other) return std::nullopt;
    const auto& ids = platform == Platform::android ? kAndroidProducts : kIosProducts;
    return std::string(ids[static_cast<std::size_t>(pack - 1)]);
}

// `platform_` is worked out from `d_`, not from the moved-from parameter; this relies on `d_`
// being declared before `platform_` in the class.
StorePurchases::StorePurchases(Deps deps) : d_(std::move(deps)), platform_(platformOf(d_.platform)) {}

void StorePurchases::indicator(bool shown) {
    if (d_.activityIndicator) d_.activityIndicator(shown);
}

void StorePurchases::failure() {
    indicator(false);
    if (d_.alert) d_.alert(AlertSpec{"Error", "La transacción no fue exitosa, intentelo más tarde", {"OK"}, {}});
}

void StorePurchases::checkStore() {
    if (platform_ == Platform::other) {
        if (d_.alert) d_.alert(AlertSpec{"Notice", std::string(kStoreNoticeText), {"OK"}, {}});
        return;
    }
    const char* name = platform_ == Platform::android ? "google" : "apple";
    // `storeSetUp_` keeps the outcome for `purchaseNow`, which refuses every purchase until this
    // has succeeded.
    storeSetUp_ = d_.store.init(name, scope_, [this](const engine::Transaction& t) { transactionCallback(t); });
    log(std::string("store ") + name + (storeSetUp_ ? " set up" : " could not be set up"));
}

// The indicator goes on at once, before the outcome is known, so every way out of `purchaseNow`
// must lead to something that hides it: `failure` or a closing transaction.
void StorePurchases::buyTry(std::optional<int> pack) {
    if (platform_ == Platform::other) return;
    indicator(true);
    // `buy` is read when the timer fires: the caller may set it just after this call.
    d_.timers.schedule(
        200, [this, pack] { purchaseNow(pack.value_or(d_.api.buy)); }, scope_);
}

void StorePurchases::purchaseNow(int pack) {
    const auto id = productId(platform_, pack);
    // No pack named, or no store to ask: nothing would ever end the purchase.
    if (!id || !storeSetUp_) {
        log(!id ? "no pack " + std::to_string(pack) : std::string("no store set up"));
        failure();
        // `failure` has already hidden the indicator and shown the alert; this only tells the
        // observer, with an empty product id when the pack was unknown.
        return endedUnasked(id);
    }
    if (platform_ == Platform::android) {
        if (!d_.store.isActive()) {
            log("store not active");
            failure();
            return endedUnasked(id);
        }
        log("purchase " + *id);
        d_.store.purchase({*id});
        return;
    }
    if (d_.store.canLoadProducts()) {
        // The reply isn't looked at: the purchase is asked for whatever the product load brought.
        // The id is copied into the callback because the local one is gone once this method
        // returns.
        d_.store.loadProducts(allOf(kIosProducts), scope_, [this, id = *id](const engine::ProductsReply&) {
            log("purchase " + id);
            d_.store.purchase({id});
        });
        return;
    }
    log("purchase " + *id);
    d_.store.purchase({*id});
}

// Ends what `purchaseNow` began. The observer is called last, so it already finds `isTrans` set
// and the indicator hidden after a completed purchase.
void StorePurchases::transactionCallback(const engine::Transaction& transaction) {
    log(std::string("transaction ") + engine::transactionStateName(transaction.state) + " " + transaction.productId);
    switch (transaction.state) {
    case engine::TransactionState::purchased:
        // Every pack is consumed so each can be bought again.
        if (platform_ == Platform::android) d_.store.consumePurchase(allOf(kAndroidProducts));
        isTrans = true;
        indicator(false);
        break;
    // The player's own cancel only hides the indicator; the error alert is kept for failed
    // transactions.
    case engine::TransactionState::cancelled: indicator(false); break;
    case engine::TransactionState::failed: failure(); break;
    // Any other state leaves the indicator and `isTrans` as they are.
    default: break;
    }
    d_.store.finishTransaction(transaction);
    if (observer_) observer_(transaction);
}

// Goes straight to the observer and not through `transactionCallback`, which would show the
// failure alert a second time and finish a transaction the store never opened.
void StorePurchases::endedUnasked(const std::optional<std::string>& productId) {
    engine::Transaction t;
    t.state = engine::TransactionState::failed;
    t.productId = productId.value_or("");
    t.errorText = "not asked of the store";
    if (observer_) observer_(t);
}

} // namespace plinkora
