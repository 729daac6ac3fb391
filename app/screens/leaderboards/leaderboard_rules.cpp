// The leaderboards' row rules.
#include "app/screens/leaderboards/leaderboard_rules.hpp"

#include "app/core/campaign_offers.hpp"
#include "app/core/score_text.hpp"
#include "app/core/text_cut.hpp"
#include "app/ui/campaign_look.hpp"

#include "engine/json_util.hpp"

namespace plinkora {
namespace {

// Turns shared state and a leaderboard position into what a row shows and reports. tierBounds
// derives the prize ranges once, and the row background, the row texts and the tap event are then
// worked out from those ranges and the player's position. The functions only read the shared state
// and return values, so a row can be recomputed at any time. The ranges used for colours and for
// taps are the same, but the prize count limits only the colours.
constexpr std::size_t kNameCut = 18;
constexpr const char* kPlaceholder = "-";
constexpr float kOddDefaultAlpha = 0.7f;
constexpr const char* kTapEvents[] = {"See First Prize", "See Second Prize", "See Third Prize", "See Fourth Prize",
                                      "See Fifth Prize"};

// A null becomes an empty text and a string is taken as it is, without going through valueText.
std::string jsonText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return valueText(v);
}

} // namespace

// The lowest matching tier wins where ranges overlap. With the default bounds and 3 prizes,
// position 5 gives tier 3, while 6 lies in tier 4's range but gives 0, because tier 4 needs 4 or 5
// prizes and tier 5 exactly 5.
int TierBounds::colouredTier(double p) const {
    for (int t = 1; t <= 5; ++t) {
        const bool coloured = t <= 3 || (t == 4 && (prizeCount == 4 || prizeCount == 5)) || (t == 5 && prizeCount == 5);
        const TierRange& r = tiers[static_cast<std::size_t>(t - 1)];
        const bool inTier = t == 1 ? p <= r.to : r.holds(p);
        if (coloured && inTier) return t;
    }
    return 0;
}

// With the default bounds position 6 gives 4 here even when colouredTier gives 0 for it.
int TierBounds::tappedTier(double p) const {
    for (int t = 1; t <= 5; ++t) {
        const TierRange& r = tiers[static_cast<std::size_t>(t - 1)];
        if (t == 1 ? p <= r.to : r.holds(p)) return t;
    }
    return 0;
}

TierBounds tierBounds(const SharedState& s) {
    TierBounds b;
    // Outside a brand the defaults stand, with a prize count of 3; a brand without a current
    // record keeps the default ranges but gets a count of 0.
    if (!s.isBrand.value_or(false)) return b;
    const CampaignRecord* r = currentRecord(s);
    b.prizeCount = r ? r->total_prizes : 0;
    if (!r || b.prizeCount <= 0) return b;
    // The list of prizes may be shorter than total_prizes says, so each one is looked up by a
    // checked index and a missing one gives null.
    const auto prize = [&](std::size_t k) { return k < r->prizes.size() ? &r->prizes[k] : nullptr; };
    if (const Prize* first = prize(0); first && first->range_init) b.tiers[0].to = *first->range_init;
    auto take = [&](std::size_t tier) {
        const Prize* p = prize(tier);
        if (!p) return;
        if (p->range_init) b.tiers[tier].from = *p->range_init;
        if (p->range_end) b.tiers[tier].to = *p->range_end;
    };
    take(1);
    take(2);
    if (b.prizeCount == 4 || b.prizeCount == 5) take(3);
    if (b.prizeCount == 5) take(4);
    return b;
}

// The player's row is tested first, so white wins over a tier colour. With the default bounds and
// 3 prizes, position 4 takes the third pair's even colour, 5 its odd one, and 7 falls through to
// the default odd colour.
engine::Color rowBackground(double p, std::optional<double> playerPos, const TierBounds& bounds, const ColorSet& set) {
    if (playerPos && p == *playerPos) return {1, 1, 1, 1};
    const bool odd = static_cast<long long>(p) % 2 != 0;
    switch (bounds.colouredTier(p)) {
    case 1: return toColor(set.first);
    case 2: return toColor(set.second);
    case 3: return toColor(odd ? set.third.odd : set.third.even);
    case 4: return toColor(odd ? set.fourth.odd : set.fourth.even);
    case 5: return toColor(odd ? set.fifth.odd : set.fifth.even);
    default: return odd ? toColor(set.default_.odd, kOddDefaultAlpha) : toColor(set.default_.even, 0);
    }
}

std::string shortName(const std::string& name) {
    if (name.size() < kNameCut) return name;
    return cutUtf8(name, kNameCut) + "...";
}

// A player without a last name has a full name ending in the joining blank: the entry "Ana" has to
// match "Ana ".
bool namesThePlayer(const std::string& entryName, const std::string& fullName) {
    return entryName == fullName || entryName + " " == fullName;
}

RowLook rowLook(long long p, const SharedState& s, std::optional<double> playerPos, const TierBounds& bounds,
                const std::string& fullName, int skin) {
    RowLook look;
    const bool mine = playerPos && static_cast<double>(p) == *playerPos;
    look.positionFont = s.tipografia.bold[skin];
    look.positionColor = mine ? kMarkerBlue : engine::Color{1, 1, 1, 1};
    const auto it = s.users.find(p);
    // Without an entry the row still shows its own number, so a page that has not come yet is
    // numbered with dashes beside it.
    if (it == s.users.end()) {
        look.position = std::to_string(p);
        look.name = look.score = kPlaceholder;
        look.nameFont = s.tipografia.reg[skin];
        return look;
    }
    const LeaderboardRow& row = it->second;
    look.position = jsonText(row.pos);
    const std::string name = jsonText(row.name);
    look.name = shortName(name);
    // A score that reads as a number is grouped by thousands; anything else is shown as its plain
    // text.
    const auto score = engine::readNumber(&row.score);
    look.score = score ? thousands(*score) : jsonText(row.score);
    look.nameFont = static_cast<double>(p) <= bounds.tiers[2].from ? font::black : font::regular;
    // The player's own row is white: its texts take the marker blue even when the names differ.
    if (mine || namesThePlayer(name, fullName)) {
        look.nameColor = kMarkerBlue;
        look.nameFont = font::black;
    }
    return look;
}

std::optional<std::string> tapEvent(double p, std::optional<double> playerPos, const TierBounds& bounds,
                                    bool sponsored) {
    if (!sponsored) return std::nullopt;
    if (playerPos && p == *playerPos) return std::string(kTapEvents[0]);
    const int t = bounds.tappedTier(p);
    // This return also keeps the index below from becoming -1.
    if (t == 0) return std::nullopt;
    return std::string(kTapEvents[t - 1]);
}

std::optional<double> playerPosition(const SharedState& s) { return engine::readNumber(&s.userData.pos); }

} // namespace plinkora
