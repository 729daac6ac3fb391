// The four life packs as the life shop and the buy-time panel both lay them out over their
// base picture: the title in its light band, the packs two by two (1 and 2 above, 3 and 4
// below), each with its price and its buy button under it; the back button in the corner.
#pragma once

#include "app/core/styles.hpp"

#include <optional>
#include <string>

namespace plinkora::pack_grid {

// Rows as offsets from the view's middle; columns as fractions of the panel's width.
constexpr float kRowTitle = -178, kRowPacks1 = -92, kRowPacks2 = 74;
constexpr float kPriceDy = 46, kButtonDy = 80;
constexpr float kColLeft = 0.28f, kColRight = 0.72f;
constexpr float kPackW = 110, kPackH = 76, kBuyW = 104, kBuyH = 36;
constexpr float kBackSide = 40, kBackX = 30, kBackY = 30;

// Where pack `pack` (1 to 4) stands in a panel `width` wide from `left`, around `mid`.
inline float packX(int pack, float left, float width) { return left + width * (pack % 2 == 1 ? kColLeft : kColRight); }
inline float packY(int pack, float mid) { return mid + (pack <= 2 ? kRowPacks1 : kRowPacks2); }

// The game's face of that kind (`tipografia`), the app's bold one when it has none.
inline std::string face(const SkinTable<std::string>& table, std::optional<int> indexGame) {
    const std::string* f = table.at(indexGame.value_or(1));
    return f && !f->empty() ? *f : std::string(font::bold);
}

} // namespace plinkora::pack_grid
