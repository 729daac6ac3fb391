// The live leaderboard (`script/scene/leaderboard`) and the final leaderboard of an ended
// sponsored campaign (`script/scene/wildcard_leaderboard`): a header with the player's
// position and best score over a list of 100 positions per page, coloured by prize tier.
// Pulling past the list's bottom loads the next page, past its top the previous one
// (`tableViewReload`). The final leaderboard keeps the rows the campaign loader fetched
// until its own first page comes, has the final top bar, and its rows replace `users`.
#pragma once

#include "app/screens/leaderboards/leaderboard_rules.hpp"
#include "app/ui/app_scene.hpp"

#include "engine/widgets/table_view.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plinkora {

class LeaderboardScene : public AppScene {
  public:
    enum class Kind { live, final };
    static constexpr int kPageSize = 100;
    static constexpr int kLastOffset = 1000;
    // Content travel since the touch began that arms a pull: down (towards the top end)
    // and up (towards the bottom end).
    static constexpr float kArmDown = 90, kArmUp = 100;

    LeaderboardScene(App& app, Kind kind) : AppScene(app), kind_(kind) {}

    // The page load: "up" the previous page (the first page again at offset 0), "down" the
    // next one; nothing while a load runs, nor "down" on the last page.
    void tableViewReload(std::string_view direction);

    int pageOffset() const { return offset_; }
    int shownOffset() const { return shownOffset_; }
    bool busy() const { return busy_; }
    const TierBounds& bounds() const { return bounds_; }
    const engine::TableViewPtr& list() const { return list_; }

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    bool sponsored() const;
    void buildHeader();
    void buildList();
    void renderRow(const engine::TableRowRender& row);
    void rowTouched(const engine::TableRowTouch& touch);
    void listEvent(const engine::ScrollEvent& ev);
    void probeThenRequest();
    void requestPage();
    void pageEnded(bool failed);
    void endLoad();

    Kind kind_;
    int offset_ = 0;      // the page being loaded or shown
    int shownOffset_ = 0; // the page the list shows
    bool busy_ = false;
    std::optional<double> playerPos_;
    TierBounds bounds_;
    std::string fullName_;
    int skin_ = kSkinMunchora;
    float pullStartY_ = 0;
    bool armed_ = false;
    std::uint64_t request_ = 0;
    engine::GroupPtr listLayer_;
    engine::TableViewPtr list_;
};

} // namespace plinkora
