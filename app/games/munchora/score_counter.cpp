// The score counter and how it shows the score.
#include "app/games/munchora/score_counter.hpp"

#include "app/core/analytics.hpp"

#include "engine/engine.hpp"

#include <cmath>

namespace plinkora::munchora {

namespace {

constexpr const char* kFont = "ProximaNova-Bold";

// "," between groups of three digits of the whole part; the sign and a fraction kept.
std::string thousands(double value) {
    std::string text = analytics::numberText(value);
    const std::size_t digitsFrom = (!text.empty() && text[0] == '-') ? 1 : 0;
    std::size_t digitsTo = text.find_first_not_of("0123456789", digitsFrom);
    if (digitsTo == std::string::npos) digitsTo = text.size();
    for (std::size_t at = digitsTo; at > digitsFrom + 3; at -= 3)
        text.insert(at - 3, ",");
    return text;
}

} // namespace

void ScoreCounter::newScore(engine::Group& group, double initial, float x, float y, float fontSize,
                            const std::string& key, const std::string& label) {
    points_ = initial;
    auto value = engine_.addText(&group, {analytics::numberText(initial), kFont, fontSize + 8}, x, y);
    value->setFill(1, 1, 1);
    auto caption = engine_.addText(&group, {label, kFont, fontSize - 4}, x, y - 13);
    caption->setFill(1, 1, 1);
    scoretxt_[key] = value;
}

void ScoreCounter::plusScore(double n) {
    points_ += n;
    refresh();
}

void ScoreCounter::takeOffScore(double n) {
    points_ -= n;
    refresh();
}

void ScoreCounter::halfScore() {
    // The default rounding mode sends an exact half to the even neighbour: 12.5 -> 12, 37.5 -> 38.
    points_ = std::nearbyint(points_ / 2);
    refresh();
}

std::shared_ptr<engine::Text> ScoreCounter::scoreText(const std::string& key) const {
    const auto it = scoretxt_.find(key);
    return it == scoretxt_.end() ? nullptr : it->second.lock();
}

void ScoreCounter::refresh() {
    if (auto t = scoreText(kGameKey)) t->setText(thousands(points_));
}

} // namespace plinkora::munchora
