// The purchase coordinator: the one way a pack bought through the store becomes lives.
// Screens (the life shop, the buy-time panel) ask it to buy a pack; every purchased
// transaction the store reports, whoever started it and whether or not that screen is still
// up, is sent to the backend as exactly one PLUS_LIFE with the lives of that pack for the
// screen that sold it (the life shop's lives when no screen of its own is up any more, so no
// paid pack grants nothing). The screen hears how its purchase went while it lives.
#pragma once

#include "app/core/life_packs.hpp"

#include "engine/engine.hpp"
#include "engine/platform/store.hpp"
#include "engine/scope.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace plinkora {

class ApiClient;
class StorePurchases;
struct SharedState;

class PurchaseCoordinator {
  public:
    // What a screen hears of its own purchase, each with the pack bought.
    struct Listener {
        std::function<void(int pack)> sent;    // the store charged the player: PLUS_LIFE is on its way
        std::function<void(int pack)> granted; // its reply came: `lives` and `livesCampaign` are new
        std::function<void(int pack)> failed;  // PLUS_LIFE was lost (transport failure, error page)
    };
    struct Deps {
        engine::Engine& engine;
        SharedState& state;
        ApiClient& api;
        StorePurchases& store;
    };
    explicit PurchaseCoordinator(Deps deps);
    ~PurchaseCoordinator();
    PurchaseCoordinator(const PurchaseCoordinator&) = delete;
    PurchaseCoordinator& operator=(const PurchaseCoordinator&) = delete;

    // Sets the store up once per run (`isStore`): the life shop at its show, the buy-time
    // panel at its first pack press.
    void setUpStore();
    // A press on `pack` (1 to 4) of a screen that lives as long as `owner`: the store is set
    // up when it was not, and the pack bought. False where the platform has no store: its
    // notice is shown at every press and nothing waits.
    bool buy(PackSeller seller, int pack, const engine::Scope& owner, Listener listener);

    // Purchases asked of the store and not yet reported, and grants not yet answered.
    std::size_t pendingPurchases() const { return requests_.size(); }
    std::size_t pendingGrants() const { return grants_.size() + (inFlight_ ? 1 : 0); }

  private:
    struct Request {
        PackSeller seller;
        int pack;
        engine::ScopeToken owner;
        Listener listener;
    };
    struct Grant {
        int pack;
        int lives;
        std::optional<engine::ScopeToken> owner; // none: no screen of its own waits
        Listener listener;
    };
    void onTransaction(const engine::Transaction& transaction);
    void sendNext();
    void replyCame(bool granted);
    static void tell(const Grant& g, std::function<void(int)> Listener::*which);

    Deps d_;
    std::deque<Request> requests_;
    std::deque<Grant> grants_;
    std::optional<Grant> inFlight_;
    std::uint64_t serial_ = 0;
    engine::ListenerId watch_;
    engine::Scope scope_; // app-wide: a purchase outlives the screen that started it
};

} // namespace plinkora
