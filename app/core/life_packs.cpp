// The pack table.
#include "app/core/life_packs.hpp"

#include "app/core/platform_names.hpp"

namespace plinkora {

// Answers every pack question from the constant table kLifePacks. Its entries must stand in pack
// order, since pack n is read at index n - 1: pack 3 is index 2.
const LifePack* lifePack(int pack) {
    if (pack < 1 || pack > static_cast<int>(kLifePacks.size())) return nullptr;
    return &kLifePacks[static_cast<std::size_t>(pack - 1)];
}

std::string packPrice(const LifePack& pack, std::string_view platformName) {
    return isAndroid(platformName) ? pack.priceAndroid : pack.priceOther;
}

int packLives(const LifePack& pack, PackSeller seller) {
    return seller == PackSeller::lifeShop ? pack.lifeShopLives : pack.buyTimeLives;
}

std::optional<int> packOfProduct(StorePurchases::Platform platform, std::string_view productId) {
    // Ids come from StorePurchases for each pack, so the table holds no second copy to keep in
    // step.
    for (const LifePack& p : kLifePacks)
        if (StorePurchases::productId(platform, p.pack) == productId) return p.pack;
    return std::nullopt;
}

} // namespace plinkora
