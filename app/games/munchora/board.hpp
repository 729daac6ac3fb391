// The munchora board: the objects the player taps in a round. For a level it picks a layout,
// fills each slot with the kind the difficulty rules choose, cracks multi-hit cookies picture
// by picture, bursts destroyed objects with a plop and, at high scores, moves the trap after
// every hit. One board for the app run; its state carries over from round to round.
#pragma once

#include "app/games/munchora/difficulty.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/display_object.hpp"
#include "engine/group.hpp"
#include "engine/image.hpp"
#include "engine/scope.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace plinkora {
struct SharedState;
}

namespace plinkora::munchora {

class ScoreCounter;

// What a board object carries for the touch handler (the object's `userData`).
struct BoardPiece {
    int id = 0;                // its position in `child`, from 1
    int tipe = 0;              // its kind, 1 to 7
    int res = 0;               // hits a cookie still needs; kinds 5 to 7 carry their kind
    bool isChangeable = false; // made by `newCreate`; a cracked cookie's picture is not
    int slot = 0;              // the layout slot it was laid in
};

class MunchoraBoard {
  public:
    static constexpr float kObjectSize = 60;
    // From this score on, every hit moves the trap (not from 20000).
    static constexpr double kSwapScore = 20004;
    static constexpr const char* kBuiltInFolder = "images/munchora/objects/";

    struct Deps {
        engine::Engine& engine;
        SharedState& state;        // isBrand, campaignID, the star allowance
        const ScoreCounter& score; // the score at each choice and hit
        // The round's `onObjectTouch`; every touch on a board object goes there and no further.
        std::function<bool(const engine::TouchEvent&)> onObjectTouch;
    };
    explicit MunchoraBoard(Deps deps);

    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    // Where the objects and plops go, and the scope their listeners belong to.
    void setGroup(const engine::GroupPtr& group, engine::Scope& owner);
    engine::GroupPtr getGroup() const { return group_.lock(); }
    int numOfTap() const { return numOfTap_; }
    void setNumOfTap(int n) { numOfTap_ = n; }

    // Fills the picture table, the downloaded keys with the current campaign id.
    void createDir();
    // Lays out a new board (the board must be empty) and returns its objects.
    const std::vector<engine::ImagePtr>& newCreate(int level, bool isDownload, double score);
    // One hit on object `id`, found at (x, y), of kind `tipe` with `res` hits left.
    void switchObj(int id, float x, float y, int tipe, int res);
    // Replaces object `id` by picture `pictureIndex` of kind `tipe`, with `res` - 1 hits left.
    void sustitute(int id, float x, float y, int tipe, int res, int pictureIndex);
    void removeObj(int id);
    // Counts the removal and bursts a plop at (x, y).
    void newAnim(int id, float x, float y);
    // At least one object left, and only traps, stars and bombs.
    bool check() const;
    int getNumObj() const { return static_cast<int>(child_.size()); }
    // Removes every object; running plops end by themselves.
    void clean();
    void setListener(engine::DisplayObject& object);
    // Swaps the places of one intact trap and one intact other object.
    void changeBadObject();

    const std::vector<engine::ImagePtr>& child() const { return child_; }
    static const BoardPiece* pieceOf(const engine::DisplayObject& object);
    std::optional<double> performanceRate() const { return performanceRate_; }
    bool starFlag() const { return starFlag_; }
    bool alternation() const { return alternation_; }
    // The plop's picture: the sponsored campaign's sheet when it is there, else the built-in one.
    Picture plopPicture() const;

  private:
    struct KindPictures {
        std::vector<std::string> src;  // built-in resource paths, in crack order
        std::vector<std::string> down; // downloaded picture keys, in crack order
    };
    engine::ImagePtr makeObject(int tipe, int pictureIndex, float x, float y, BoardPiece piece);
    engine::SheetPtr plopSheet();
    void renumber();
    engine::Scope* owner() const { return ownerToken_.alive() ? owner_ : nullptr; }

    Deps d_;
    int level_ = 1;
    std::weak_ptr<engine::Group> group_;
    engine::Scope* owner_ = nullptr;
    engine::ScopeToken ownerToken_;
    std::vector<engine::ImagePtr> child_;
    std::array<KindPictures, 7> type_;
    bool isDownload_ = false;
    std::optional<double> performanceRate_;
    int numOfTap_ = 0;
    bool alternation_ = true;
    bool starFlag_ = false;
    std::vector<std::weak_ptr<engine::Sprite>> plops_;
    engine::SheetPtr builtInPlop_;
};

} // namespace plinkora::munchora
