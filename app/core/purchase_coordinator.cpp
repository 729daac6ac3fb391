// The purchase coordinator: purchases asked of the store, the transactions it reports and
// one PLUS_LIFE per purchased transaction, one at a time.
#include "app/core/purchase_coordinator.hpp"

#include "app/core/api_client.hpp"
#include "app/core/shared_state.hpp"
#include "app/core/store_purchases.hpp"

#include "engine/log.hpp"

#include <algorithm>

namespace plinkora {

namespace {
void log(const std::string& text) { engine::logLine("[Store]-----> " + text); }
} // namespace

PurchaseCoordinator::PurchaseCoordinator(Deps deps) : d_(deps) {
    d_.store.setTransactionObserver([this](const engine::Transaction& t) { onTransaction(t); });
}

PurchaseCoordinator::~PurchaseCoordinator() {
    d_.store.setTransactionObserver({});
    if (watch_) d_.engine.removeFrameListener(watch_);
}

void PurchaseCoordinator::setUpStore() {
    if (d_.state.isStore) return;
    d_.state.isStore = true;
    d_.store.checkStore();
}

bool PurchaseCoordinator::buy(PackSeller seller, int pack, const engine::Scope& owner, Listener listener) {
    if (!lifePack(pack)) return false;
    if (d_.store.platform() == StorePurchases::Platform::other) {
        // No store here: its notice says so at each press, and no purchase can end.
        d_.state.isStore = true;
        d_.store.checkStore();
        return false;
    }
    setUpStore();
    requests_.push_back({seller, pack, owner.token(), std::move(listener)});
    d_.store.buyTry(pack);
    return true;
}

void PurchaseCoordinator::onTransaction(const engine::Transaction& t) {
    using engine::TransactionState;
    if (t.state != TransactionState::purchased && t.state != TransactionState::cancelled &&
        t.state != TransactionState::failed)
        return; // consumed, restored, refunded: nothing to grant or end
    const std::optional<int> pack = packOfProduct(d_.store.platform(), t.productId);
    // The oldest purchase of this pack; one that ended before the store was asked names
    // no product and ends the oldest purchase.
    auto request = std::find_if(requests_.begin(), requests_.end(),
                                [&](const Request& r) { return pack ? r.pack == *pack : t.productId.empty(); });
    if (t.state != TransactionState::purchased) {
        if (request != requests_.end()) requests_.erase(request);
        return;
    }
    d_.store.isTrans = false; // taken up here, so it never holds a later purchase back
    if (!pack) {
        log("purchased product " + t.productId + " is no pack: nothing granted");
        return;
    }
    const LifePack& p = *lifePack(*pack);
    Grant g{*pack, p.lifeShopLives, std::nullopt, {}};
    if (request != requests_.end()) {
        if (request->owner.alive()) {
            g.lives = packLives(p, request->seller);
            g.owner = request->owner;
            g.listener = request->listener;
        }
        requests_.erase(request);
    }
    if (!g.owner) log("pack " + std::to_string(*pack) + " bought with no screen of its own up: the shop's lives");
    grants_.push_back(std::move(g));
    sendNext();
}

void PurchaseCoordinator::tell(const Grant& g, std::function<void(int)> Listener::*which) {
    // A copy: the screen may close, and end what holds the listener, while it runs.
    const std::function<void(int)> fn = g.listener.*which;
    if (g.owner && g.owner->alive() && fn) fn(g.pack);
}

void PurchaseCoordinator::sendNext() {
    if (inFlight_ || grants_.empty()) return;
    inFlight_ = std::move(grants_.front());
    grants_.pop_front();
    // PLUS_LIFE reads `lifes`, and its reply `buy` (purchase tracking of pack 1).
    d_.api.buy = inFlight_->pack;
    d_.api.lifes = inFlight_->lives;
    serial_ = d_.api.requestPOST(api::PLUS_LIFE);
    watch_ = d_.engine.addFrameListener(
        [this] {
            // Its own reply only: a gift pick's PLUS_LIFE may be answered in between.
            if (const std::optional<bool> outcome = d_.api.outcomeOf(serial_)) replyCame(*outcome);
        },
        scope_);
    tell(*inFlight_, &Listener::sent);
}

void PurchaseCoordinator::replyCame(bool granted) {
    d_.engine.removeFrameListener(watch_);
    watch_ = {};
    (granted ? d_.api.isPlus : d_.api.isPlusFailed) = false;
    const Grant done = std::move(*inFlight_);
    inFlight_.reset();
    if (!granted) log("PLUS_LIFE for pack " + std::to_string(done.pack) + " was lost");
    tell(done, granted ? &Listener::granted : &Listener::failed);
    sendNext();
}

} // namespace plinkora
