// Store purchases: buys one of four consumable packs of lives through the platform's
// store (Google Play on Android, Apple on iOS). It grants nothing itself: a purchase that
// went through sets `isTrans`, and the waiting screen sends PLUS_LIFE.
#pragma once

#include "app/core/api_client.hpp"

#include "engine/platform/store.hpp"
#include "engine/scope.hpp"
#include "engine/timers.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plinkora {

// Product ids by pack (1 to 4).
inline constexpr std::array<std::string_view, 4> kIosProducts = {"1_", "2", "3", "4"};
inline constexpr std::array<std::string_view, 4> kAndroidProducts = {"1", "10", "20", "40"};

// The notice shown where no store exists (the desktop and simulators).
inline constexpr std::string_view kStoreNoticeText =
    "Las compras dentro de la aplicación no son compatibles con el simulador.";

class StorePurchases {
  public:
    enum class Platform { android, ios, other };
    // "Android"; "iPhone OS" and "iOS"; anything else.
    static Platform platformOf(std::string_view platformName);
    // The product id of a pack on a platform; absent outside packs 1 to 4 and on others.
    static std::optional<std::string> productId(Platform platform, int pack);

    struct Deps {
        engine::Store& store; // the platform's store service (unused on other platforms)
        engine::Timers& timers;
        const ApiClient& api; // `buy` names the pack
        std::string platform; // the platform name the app runs as
        std::function<void(AlertSpec)> alert;
        std::function<void(bool shown)> activityIndicator;
    };
    explicit StorePurchases(Deps deps);

    // Sets the store up for this platform with transactionCallback; elsewhere a notice.
    void checkStore();
    // Android and iOS: shows the activity indicator and buys the pack `buy` names 200 ms
    // later. Elsewhere nothing. Given a pack, that pack is bought whatever `buy` holds then
    // (a PLUS_LIFE reply in those 200 ms clears `buy`).
    void buyTry(std::optional<int> pack = std::nullopt);
    // The store's transaction listener.
    void transactionCallback(const engine::Transaction& transaction);
    // Heard after each transaction the store reports, and with a "failed" one for a purchase
    // that ended before the store was asked (no pack, no store, store not active).
    void setTransactionObserver(std::function<void(const engine::Transaction&)> observer) {
        observer_ = std::move(observer);
    }

    // A purchase went through and has not been taken up; the caller resets it.
    bool isTrans = false;

    Platform platform() const { return platform_; }

  private:
    void purchaseNow(int pack);
    void failure();
    void endedUnasked(const std::optional<std::string>& productId);
    void indicator(bool shown);

    Deps d_;
    Platform platform_;
    bool storeSetUp_ = false;
    std::function<void(const engine::Transaction&)> observer_;
    engine::Scope scope_; // app-wide: purchases outlive the screen that started them
};

} // namespace plinkora
