// The score counter of the munchora round: the score and its shown texts by key. One for the
// app run; each round sets it up again, and the score outlives the round's view, so the
// game-over step and the next round's first board can read it.
#pragma once

#include "engine/text.hpp"

#include <map>
#include <memory>
#include <string>

namespace engine {
class Engine;
class Group;
} // namespace engine

namespace plinkora::munchora {

class ScoreCounter {
  public:
    static constexpr const char* kGameKey = "game";

    explicit ScoreCounter(engine::Engine& engine) : engine_(engine) {}

    // `points` := initial; a white value text (font size + 8, kept under `key`) at (x, y)
    // and the label (font size - 4) at (x, y - 13), value first, both into `group`.
    void newScore(engine::Group& group, double initial, float x, float y, float fontSize, const std::string& key,
                  const std::string& label);
    void plusScore(double n);
    void takeOffScore(double n);
    // To the nearest whole number, an exact half to the even neighbour.
    void halfScore();
    double getScore() const { return points_; }

    // The value text kept under `key`, while it is shown.
    std::shared_ptr<engine::Text> scoreText(const std::string& key) const;

  private:
    void refresh();

    engine::Engine& engine_;
    double points_ = 0;
    std::map<std::string, std::weak_ptr<engine::Text>> scoretxt_;
};

} // namespace plinkora::munchora
