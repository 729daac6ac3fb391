// The about screen.
#include "app/screens/menus/about_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/settings.hpp"
#include "app/core/skin_game.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/campaign_look.hpp"

#include "engine/widgets/system_ui.hpp"

namespace plinkora {
namespace {

// Shows up to two legal buttons and opens the matching page in the browser when one is released.
// Both are built by the same lambda and share one handler, which tells them apart by id alone, so
// an id given in show needs its branch in onLegalRelease. The product button is always there; the
// campaign's depends on the current record.
constexpr const char* kProductCaption = "LEGALES PLINKORA";
constexpr const char* kProductId = "legales";
constexpr const char* kCampaignId = "legalsBrand";

// Layout, as fractions of the content height.
constexpr float kProductY = 0.38f, kCampaignY = 0.52f;
constexpr float kButtonW = 230, kButtonH = 50;

} // namespace

void AboutScene::show(const engine::SceneEvent& ev) {
    // Building in one phase only keeps the buttons from being added twice in a showing.
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    addScreenBackground(app_, view(), isBrandLook(s));

    const std::string folder = gameFolder(s, "scene/8_about");
    const int skin = SkinTable<int>::inRange(s.indexGame.value_or(0)) ? *s.indexGame : kSkinMunchora;
    // The lambda takes y as a fraction of the content height. It borrows show's locals, which is
    // fine as it runs only within show, but the release handler outlives that call and so captures
    // just the scene.
    auto addLegalButton = [&](const char* id, const std::string& caption, float y) {
        engine::ButtonOptions b;
        b.id = id;
        b.defaultFile = folder + "outline_button_normal@2x.png";
        b.overFile = folder + "outline_button_pressed@2x.png";
        b.width = kButtonW;
        b.height = kButtonH;
        b.label = caption;
        b.font = s.tipografia.bold[skin];
        b.labelColorDefault = b.labelColorOver = {1, 1, 1, 1};
        b.fontSize = 16;
        b.onRelease = [this](engine::Button& button, const engine::TouchEvent&) { onLegalRelease(button); };
        engine::addButton(e, &view(), std::move(b), W / 2, H * y);
    };
    addLegalButton(kProductId, kProductCaption, kProductY);
    // Whatever `isImage` says: the link needs no picture.
    const CampaignRecord* r = isSponsored(s) ? currentRecord(s) : nullptr;
    // No sponsored campaign, no record and no caption all give an empty text, and then no button
    // is made.
    const std::string campaignCaption = r ? r->game_texts.legalesButtonText.value_or("") : "";
    if (!campaignCaption.empty()) addLegalButton(kCampaignId, campaignCaption, kCampaignY);
    createMenu(app_, *this, true);
}

void AboutScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

void AboutScene::onLegalRelease(engine::Button& button) {
    const SharedState& s = app_.state();
    if (button.id() == kProductId) {
        nativeUi().openUrl(app_.settings().legalPageUrl);
    } else if (button.id() == kCampaignId) {
        // The record is looked up again at release instead of being kept from show; without a
        // record or an address the tap does nothing.
        const CampaignRecord* r = currentRecord(s);
        // Only web addresses are opened (the browser refuses any other).
        if (r && r->game_texts.legalesButtonUrl) nativeUi().openUrl(*r->game_texts.legalesButtonUrl);
    }
}

} // namespace plinkora
