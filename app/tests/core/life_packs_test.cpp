// The pack table: prices per platform, lives per seller and the store products of each pack.
#include "app/core/life_packs.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// Walks the table of four packs and checks each one's price by platform, lives by seller and
// product name by store, then the lookups that must find nothing. Pack numbers run from 1 to 4,
// and a product name means a pack only together with its platform.
TEST(LifePacksTest, EachPackHasItsPricesLivesAndProducts) {
    struct Row {
        int pack;
        const char* android;
        const char* other;
        int shop, buyTime;
        const char* androidProduct;
        const char* iosProduct;
    };
    // The buy-time seller gives one life fewer than the shop in each row, 9 against 10 for pack 4,
    // so pack 1 gives 0 there.
    const std::vector<Row> rows = {{1, "$13 mxn", "$17 mxn", 1, 0, "1", "1_"},
                                   {2, "$26 mxn", "$35 mxn", 3, 2, "10", "2"},
                                   {3, "$49 mxn", "$49 mxn", 5, 4, "20", "3"},
                                   {4, "$79 mxn", "$69 mxn", 10, 9, "40", "4"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pack);
        const LifePack* p = lifePack(r.pack);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(packPrice(*p, "Android"), r.android);
        for (const char* platform : {"iOS", "iPhone OS", "Linux", "Windows"})
            EXPECT_EQ(packPrice(*p, platform), r.other) << platform;
        EXPECT_EQ(packLives(*p, PackSeller::lifeShop), r.shop);
        EXPECT_EQ(packLives(*p, PackSeller::buyTime), r.buyTime);
        EXPECT_EQ(packOfProduct(StorePurchases::Platform::android, r.androidProduct), r.pack);
        EXPECT_EQ(packOfProduct(StorePurchases::Platform::ios, r.iosProduct), r.pack);
    }
    // 0 and 5 lie just outside the table; the result is a null pointer, so callers must test it
    // before use.
    for (const int outside : {0, 5, -1})
        EXPECT_EQ(lifePack(outside), nullptr) << outside;
    // Android's "1" is pack 1 there and no pack on iOS, whose pack 1 is "1_".
    EXPECT_EQ(packOfProduct(StorePurchases::Platform::ios, "1"), std::nullopt);
    // "2" is pack 2 on iOS, while Android sells that pack as "10".
    EXPECT_EQ(packOfProduct(StorePurchases::Platform::android, "2"), std::nullopt);
    EXPECT_EQ(packOfProduct(StorePurchases::Platform::other, "10"), std::nullopt);
    EXPECT_EQ(packOfProduct(StorePurchases::Platform::android, ""), std::nullopt);
}

} // namespace
} // namespace plinkora
