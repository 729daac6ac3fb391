// The eleven board layouts (`position`): ordered slots as fractions of the content area.
#pragma once

#include <array>
#include <vector>

namespace plinkora::munchora {

struct Slot {
    double x = 0; // fraction of the content width
    double y = 0; // fraction of the content height
};

struct BoardLayout {
    int level = 0;       // the layout's own number
    std::vector<Slot> c; // slot k is c[k - 1]
};

const std::array<BoardLayout, 11>& position();

// The layout number for a board of `level`: the level itself up to 11; above it 10 and 11
// by turns, on `alternation` (set: 10, and cleared; clear: 11, and set).
int layoutFor(int level, bool& alternation);

} // namespace plinkora::munchora
