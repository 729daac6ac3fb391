// The look of the built-in games (fonts, text offset, palette, loader captions, brand
// slot) and the game table the campaign list builds its built-in tiles from.
#pragma once

#include <array>
#include <cassert>
#include <string>
#include <string_view>

namespace plinkora {

// A table indexed as the app counts: First..Last (the skin index is 1..3; `legend` also
// has 0). `at` answers nullptr outside the range, so an absent or stray index is a normal
// value for callers; `operator[]` is for indexes known to be in range.
template <class T, int First, int Last> class IndexedTable {
  public:
    static constexpr int first = First;
    static constexpr int last = Last;

    T* at(int index) { return inRange(index) ? &items_[index - First] : nullptr; }
    const T* at(int index) const { return inRange(index) ? &items_[index - First] : nullptr; }
    T& operator[](int index) {
        assert(inRange(index));
        return items_[index - First];
    }
    const T& operator[](int index) const {
        assert(inRange(index));
        return items_[index - First];
    }
    static constexpr bool inRange(int index) { return index >= First && index <= Last; }

  private:
    std::array<T, Last - First + 1> items_{};
};

// Skin index of the built-in games.
inline constexpr int kSkinMunchora = 1;
inline constexpr int kSkinBlipdash = 2;
inline constexpr int kSkinOrbizoom = 3;

template <class T> using SkinTable = IndexedTable<T, 1, 3>;

// The faces of the app's own look: the entry screens, the loaders and skin 1 of the tables.
namespace font {
inline constexpr const char* regular = "ProximaNova-Regular";
inline constexpr const char* bold = "ProximaNova-Bold";
inline constexpr const char* black = "ProximaNova-Black";
} // namespace font

// Red, green, blue on the 0..1 scale.
struct Rgb {
    double r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Leaderboard rows at odd and at even positions.
struct RgbPair {
    Rgb odd, even;
    bool operator==(const RgbPair&) const = default;
};

struct ColorSet {
    Rgb background;
    Rgb menu;
    Rgb first;
    Rgb second;
    RgbPair third;
    RgbPair fourth;
    RgbPair fifth;
    RgbPair default_; // `default`, the other leaderboard rows
};

// Platform font names per skin index: `tipografia.reg[indexGame]`.
struct Tipografia {
    SkinTable<std::string> reg, bold, italic;
};

// Five captions shown one after the other while a loader runs.
struct LegendEntry {
    std::array<std::string, 5> load;
};

struct BrandSlot {
    std::string campaignName;
};

struct GameTableEntry {
    std::string name;       // the game id
    std::string campaignID; // "0", "1" or "2"
    std::string home_button_normal;
    std::string home_button_pressed;
};

struct StyleTables {
    Tipografia tipografia;
    SkinTable<ColorSet> color;
    SkinTable<double> desface;              // content units added to the y of captions
    IndexedTable<LegendEntry, 0, 3> legend; // 0: the startup loader
    SkinTable<BrandSlot> brand;
    SkinTable<GameTableEntry> game;
};

// The tables as the app defaults lay them. The platform name chooses the bold font of
// skins 2 and 3; the text offset is a fraction of the content width.
StyleTables makeStyleTables(std::string_view platformName, double viewWidth);

} // namespace plinkora
