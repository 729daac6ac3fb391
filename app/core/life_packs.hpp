// The pack table: the four consumable packs of lives that the life shop and the buy-time
// panel of the second-chance overlay sell, with their pictures, prices per platform, store
// products and the lives each seller sends with PLUS_LIFE.
#pragma once

#include "app/core/store_purchases.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plinkora {

// Who sells a pack: the lives a pack grants depend on it.
enum class PackSeller { lifeShop, buyTime };

struct LifePack {
    int pack;                 // 1 to 4: the API client's `buy`
    const char* picture;      // in "images/<game>/overlay/2_iap_home/"
    const char* priceAndroid; // shown on Android
    const char* priceOther;   // shown on iOS and every other platform
    int lifeShopLives;        // sent by the life shop
    int buyTimeLives;         // sent by the buy-time panel, one less
    const char* counter;      // counted at the press
};

inline constexpr std::array<LifePack, 4> kLifePacks = {{
    {1, "livesx2@2x.png", "$13 mxn", "$17 mxn", 1, 0, "Select Life 1 Game"},
    {2, "livesx10@2x.png", "$26 mxn", "$35 mxn", 3, 2, "Select Life 2 Game"},
    {3, "livesx20@2x.png", "$49 mxn", "$49 mxn", 5, 4, "Select Life 3 Game"},
    {4, "livesx40@2x.png", "$79 mxn", "$69 mxn", 10, 9, "Select Life 4 Game"},
}};

// The pack of that number; null outside 1 to 4.
const LifePack* lifePack(int pack);
// Its price on the platform the app runs as.
std::string packPrice(const LifePack& pack, std::string_view platformName);
int packLives(const LifePack& pack, PackSeller seller);
// The pack a store product id stands for on that store ("20" is pack 3 on Android).
std::optional<int> packOfProduct(StorePurchases::Platform platform, std::string_view productId);

} // namespace plinkora
