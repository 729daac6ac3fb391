// The score counter and how it shows the score.
#include "app/games/munchora/score_counter.hpp"

#include "app/core/score_text.hpp"

#include "engine/engine.hpp"

#include <cmath>

namespace plinkora::munchora {

namespace {

// Holds the running score and writes it to the text kept under the game key after every change.
// The texts are held weakly, so the score goes on changing when its view is gone and only the
// display step is skipped.
constexpr const char* kFont = "ProximaNova-Bold";

} // namespace

void ScoreCounter::newScore(engine::Group& group, double initial, float x, float y, float fontSize,
                            const std::string& key, const std::string& label) {
    points_ = initial;
    // The qualifier is needed, since the member of the same name hides the free function.
    auto value = engine_.addText(&group, {plinkora::scoreText(initial), kFont, fontSize + 8}, x, y);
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

// Gives null both for an unknown key and for a text that no longer exists.
std::shared_ptr<engine::Text> ScoreCounter::scoreText(const std::string& key) const {
    const auto it = scoretxt_.find(key);
    return it == scoretxt_.end() ? nullptr : it->second.lock();
}

void ScoreCounter::refresh() {
    // Texts under other keys keep their initial value.
    if (auto t = scoreText(kGameKey)) t->setText(thousands(points_));
}

} // namespace plinkora::munchora
