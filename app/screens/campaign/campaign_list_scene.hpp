// The campaign list (`script/scene/home`): the player's header, then a tile for each
// sponsored campaign with its status countdown and like gate, then the built-in games'
// tiles, in a list that scrolls. A tile's release sets the current context and opens the
// campaign loader, the like page, or nothing more; while the list is shown an address of
// the app's scheme ("plinkora://N") lifts tile N's like gate.
#pragma once

#include "app/screens/campaign/campaign_tiles.hpp"
#include "app/ui/app_scene.hpp"

#include "engine/image.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/scroll_view.hpp"

#include <string>
#include <vector>

namespace plinkora {

class CampaignListScene : public AppScene {
  public:
    explicit CampaignListScene(App& app) : AppScene(app) {}
    // The pictures the list shows when built from the app's state now.
    static std::vector<engine::PictureRef> pictures(App& app);

    const std::vector<Tile>& tiles() const { return tiles_; }
    engine::ScrollView* list() const { return list_.get(); }
    // The release of tile `number` (from 1), as a finger's would.
    void pressTile(int number);
    // The launch-URL return; true for an address of the app's scheme.
    bool onOpenUrl(const std::string& url);

    // Where the tiles stand in the list: 300 units each, the list 800 units longer.
    static constexpr float kSlotHeight = 300;
    static constexpr float kExtraHeight = 800;

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    void buildHeader();
    void buildList();
    void buildSlot(std::size_t index, engine::Group& content);
    void openLikePage(const Tile& tile);

    struct TileView {
        engine::ButtonPtr button;
        engine::ImagePtr like; // null when the tile shows no like picture
    };
    std::vector<Tile> tiles_;
    std::vector<TileView> views_;
    engine::ScrollViewPtr list_;
};

} // namespace plinkora
