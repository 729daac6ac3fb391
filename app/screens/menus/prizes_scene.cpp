// The prize list.
#include "app/screens/menus/prizes_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/skin_game.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/campaign_look.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/log.hpp"
#include "engine/widgets/scroll_view.hpp"

namespace plinkora {
namespace {

// Texts.
constexpr const char* kTitle = "PREMIOS";
// Three lines for buildNotice, which steps through the array by its size, so a line can be added
// or removed here without touching the loop.
constexpr const char* kNotice[] = {"LO SENTIMOS, POR EL MOMENTO NO", "TENEMOS CAMPAÑAS DISPONIBLES.",
                                   "ESPÉRALO PRÓXIMAMENTE..."};

// A prize whose picture did not come shows the app's own prize picture.
constexpr const char* kNoPrizePicture = "images/plinkora/scene/7_prizes/prize_placeholder@2x.png";

// Layout: content units, fractions of the height where said.
constexpr float kTitleGap = 24, kTitleH = 40;
// Heights of one prize's block. With the 8 units buildList puts under the description, a prize
// takes 26 + 22 + 8 + 200 + 26 = 282 units.
constexpr float kNameH = 26, kDescriptionH = 22, kPictureSize = 200, kPrizeGap = 26;
constexpr float kTail = 220; // empty space after the last picture
// Fractions of the view's height: the title at 0.30, then the notice lines at 0.42, 0.47 and 0.52.
constexpr float kNoticeTitleY = 0.3f, kNoticeFirstY = 0.42f, kNoticeStep = 0.05f;

} // namespace

void PrizesScene::destroy(const engine::SceneEvent&) { engine::logLine("Destroy---->awards"); }

void PrizesScene::create(const engine::SceneEvent&) { engine::logLine("Create---->awards"); }

// Builds the content in the will phase and ignores the other phase, so one showing builds it once.
// All content is made here rather than in create, from the campaign state as it stands at that
// moment.
void PrizesScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::logLine("Show---->awards");
    const SharedState& s = app_.state();
    // The record is read only for a sponsored campaign.
    const CampaignRecord* r = s.isBrand.value_or(false) ? currentRecord(s) : nullptr;
    // The list needs the image flag, a current record and a positive prize total. The check on r
    // also upholds buildList's precondition, since that method dereferences currentRecord without
    // testing it.
    if (s.isImage.value_or(false) && r && r->total_prizes > 0)
        buildList();
    else
        buildNotice();
    // Comes after the content because both builders lay a background over the whole view.
    createMenu(app_, *this, true);
}

void PrizesScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::will) engine::logLine("Hide---->awards");
    // Unloading waits until the hide is over. Since show adds its objects without removing earlier
    // ones, a kept view would collect a second set at the next showing.
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

// Requires a current record. Lays the prizes out with y as a cursor that holds the top edge of the
// next item, while captions and pictures are positioned by their centres, hence the added half
// heights.
void PrizesScene::buildList() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const CampaignRecord& r = *currentRecord(s);
    const float W = e.viewWidth(), H = e.viewHeight();
    auto bg = engine::addRect(&view(), W / 2, H / 2, W, H);
    bg->setFill(skinPaint(app_, skin::UIMainGradient, currentColourSet(s).background));
    // The list starts under the top bar and gives up the same height, so its lower edge still
    // meets the bottom of the view.
    const float top = topBarHeight(H);
    engine::ScrollerConfig c;
    c.id = "prize_list";
    c.top = top;
    c.width = W;
    c.height = H - top;
    c.horizontal = false;
    auto list = engine::addScrollView(e, &view(), c);
    engine::Group& content = list->content();
    // The skin picks the fonts from the tables below, so an index outside their range is replaced
    // by kSkinMunchora.
    const int skin = SkinTable<int>::inRange(s.indexGame.value_or(0)) ? *s.indexGame : kSkinMunchora;
    const std::string bold = s.tipografia.bold[skin], reg = s.tipografia.reg[skin];
    // The title's centre is at 24 + 20 = 44; the step after it moves y to 44 + 20 + 26 = 90, the
    // top of the first prize.
    float y = kTitleGap + kTitleH / 2;
    addCaption(e, content, kTitle, CaptionStyle{bold, 26}, W / 2, y);
    y += kTitleH / 2 + kPrizeGap;
    // The announced total may differ from the prizes held, so the smaller number bounds the index:
    // a total of 5 with 3 entries lists 3.
    const int count = std::min<int>(r.total_prizes, static_cast<int>(r.prizes.size()));
    for (int n = 1; n <= count; ++n) {
        const Prize& p = r.prizes[static_cast<std::size_t>(n - 1)];
        if (auto t = addCaption(e, content, p.name.value_or(""), CaptionStyle{bold, 20}, W / 2, y + kNameH / 2))
            t->setName("prize_name_" + std::to_string(n));
        // The cursor moves on even when the name is missing or its caption was not made, which
        // keeps the blocks equally tall.
        y += kNameH;
        addCaption(e, content, p.description.value_or(""), CaptionStyle{reg, 14}, W / 2, y + kDescriptionH / 2);
        y += kDescriptionH + 8;
        // The picture's own name joins the prize number, from 1, and the campaign id: prize 2 of
        // campaign "101" gives "Prize2_101".
        const std::string own = "Prize" + std::to_string(n) + "_" + r.id.value_or("");
        if (auto picture = addPicture(e, &content, own, kNoPrizePicture, kPictureSize, kPictureSize)) {
            picture->setPosition(W / 2, y + kPictureSize / 2);
            picture->setName("prize_picture_" + std::to_string(n));
        }
        y += kPictureSize + kPrizeGap;
    }
    // y is now below the last prize. Two prizes end at 90 + 2 * 282 = 654, so the scroll height is
    // 874.
    list->setScrollSize(W, y + kTail);
}

// Needs no campaign record, so show can fall back to it when there is none. The captions go
// straight into the view, without a scroller.
void PrizesScene::buildNotice() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    auto bg = engine::addRect(&view(), W / 2, H / 2, W, H);
    bg->setFill(toColor(currentColourSet(s).background));
    const int skin = SkinTable<int>::inRange(s.indexGame.value_or(0)) ? *s.indexGame : kSkinMunchora;
    const std::string bold = s.tipografia.bold[skin];
    addCaption(e, view(), kTitle, CaptionStyle{bold, 26}, W / 2, H * kNoticeTitleY);
    for (std::size_t i = 0; i < std::size(kNotice); ++i)
        addCaption(e, view(), kNotice[i], CaptionStyle{bold, 15}, W / 2,
                   H * (kNoticeFirstY + kNoticeStep * static_cast<float>(i)));
}

} // namespace plinkora
