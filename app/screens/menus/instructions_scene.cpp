// The instructions screen.
#include "app/screens/menus/instructions_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/skin_game.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/campaign_look.hpp"

namespace plinkora {

// Collects the pictures for five pages and their markers, then hands them to a new SlideView that
// replaces the pager of an earlier visit. Page and marker are added in the same pass, so both
// lists keep the same order and length.
void InstructionsScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    const SharedState& s = app_.state();
    const bool brand = isBrandLook(s);
    const std::string folder = gameFolder(s, "scene/4_instructions");
    SlideView::Look look;
    for (int n = 1; n <= kPages; ++n) {
        const std::string own = brand ? campaignPicture(s, "Instrucciones_" + std::to_string(n) + "_") : "";
        // A campaign may list fewer than five pages: the game's own page stands in for a missing one.
        look.pages.push_back(resolvePicture(app_.engine(), own, folder + "tutorial_" + std::to_string(n) + "@2x.png"));
        look.markers.push_back(folder + "indicator_" + std::to_string(n) + "b@2x.png");
    }
    look.background = screenBackground(app_, brand);
    pager_ = std::make_unique<SlideView>(app_.engine(), view(), scope(), std::move(look));
    createMenu(app_, *this, true);
}

void InstructionsScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

} // namespace plinkora
