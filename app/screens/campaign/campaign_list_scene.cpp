// The campaign list.
#include "app/screens/campaign/campaign_list_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/screens/campaign/countdown.hpp"
#include "app/screens/campaign/profile_strip.hpp"
#include "app/ui/campaign_look.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/picture_button.hpp"
#include "app/ui/picture_resolver.hpp"
#include "app/ui/scene_change.hpp"

#include "engine/log.hpp"

namespace plinkora {
namespace {

// Texts.
constexpr const char* kTagline = "Juega y gana con tu juego favorito";
constexpr const char* kDays = "días";
constexpr const char* kHours = "horas ";
constexpr const char* kMinutes = "minutos";

// Pictures.
constexpr const char* kFolder = "images/plinkora/scene/2_home/";
constexpr const char* kHeader = "images/plinkora/scene/2_home/header@2x.png";
constexpr const char* kRing = "images/plinkora/scene/2_home/profile pic@2x.png";
constexpr const char* kLine = "images/plinkora/scene/2_home/line.png";
constexpr const char* kClock = "images/plinkora/scene/2_home/reloj@2x.png";
constexpr const char* kEmailPicture = "images/plinkora/objects/cookie1-1.png";
constexpr const char* kLikeVeil = "images/plinkora/scene/2_home/like_veil@2x.png";
constexpr const char* kProfileMask = "images/munchora/scene/2_home/profile_mask@4x.png";

// Layout, in content units (the list is 320 wide whatever the screen's height).
constexpr float kHeaderW = 320, kHeaderH = 110;
// The header is 110 high, so the list starts 10 units beneath its lower edge.
constexpr float kListTop = 100; // under the header's wave
constexpr float kPictureX = 44, kPictureY = 46, kPictureSize = 62, kRingSize = 72;
constexpr float kNameX = 86, kNameY = 38, kTaglineY = 64;
constexpr float kTileW = 300, kTileH = 180;
constexpr float kSlotTop = 20; // space above the first tile
// With a height of 180 the tile spans 14 to 194 in its 300-unit slot, which leaves room for the
// caption at 208, the clock from 214 to 270, the labels at 282 and the line at 297.
constexpr float kTileY = 104;  // tile centre within its slot
constexpr float kCaptionY = 208;
constexpr float kClockY = 242; // the clock's centre; it is 300 x 56
constexpr float kClockLeft = 10;
constexpr float kDigitY = 242;
constexpr float kLabelY = 282;
constexpr float kLineY = 297;
// Centres of the six digit places and of the three labels, from the clock's left edge.
constexpr float kDigitX[6] = {76, 112, 160, 196, 244, 280};
// Each label sits midway between its two digits: (76 + 112) / 2 = 94, then 178 and 262. Move a
// digit pair and its label must follow.
constexpr float kLabelX[3] = {94, 178, 262};

// The built-in tile of a campaign whose own pictures are missing, by status.
std::string builtInTile(const std::string& status, bool pressed) {
    // Stays for a status that matches none of the four below, so such a campaign still gets a
    // picture name.
    std::string kind = "unknown";
    if (status == campaign_status::active)
        kind = "active";
    else if (status == campaign_status::notActive)
        kind = "notactive";
    else if (status == campaign_status::ended)
        kind = "ended";
    else if (status == campaign_status::suspended)
        kind = "suspended";
    return std::string(kFolder) + "campaign_" + kind + (pressed ? "_pressed@2x.png" : "_normal@2x.png");
}

// A tile's button without its press: the campaign's own pair, else the built-in one.
PictureButtonSpec tileButton(const Tile& t) {
    PictureButtonSpec b;
    b.width = kTileW;
    b.height = kTileH;
    if (t.isCampaign) {
        b.id = t.normalPicture; // the same name whichever look the tile takes
        // A status that is not known leaves the downloaded names empty, so the tile takes the
        // built-in pair even if the campaign names pictures of its own.
        if (knownStatus(t.status)) {
            b.downloadedNormal = t.normalPicture;
            b.downloadedPressed = t.pressedPicture;
        }
        b.builtInNormal = builtInTile(t.status, false);
        b.builtInPressed = builtInTile(t.status, true);
    } else {
        // A tile that is no campaign names its pictures directly, so they go in as the built-in
        // pair and nothing downloaded is looked for.
        b.builtInNormal = t.normalPicture;
        b.builtInPressed = t.pressedPicture;
    }
    return b;
}

} // namespace

// The tiles come from the same buildTiles and tileButton calls that the slots use, so a change to
// how a tile picks its pictures reaches this list too. It reads only the app's state and needs no
// scene to exist.
std::vector<engine::PictureRef> CampaignListScene::pictures(App& app) {
    const engine::Engine& e = app.engine();
    const SharedState& s = app.state();
    std::vector<engine::PictureRef> out{{kHeader}, {kRing}, {kLine}, {kClock}, {kLikeVeil}};
    for (const Tile& t : buildTiles(s.json, s.game)) {
        addLikelyPair(out, e, tileButton(t));
        if (!t.likePicture.empty()) out.push_back(likelyPicture(e, t.likePicture, kLikeVeil));
    }
    return out;
}

void CampaignListScene::create(const engine::SceneEvent&) {
    Mixpanel& m = app_.mixpanel();
    m.init();
    m.updateProfile();
    m.trackEvent("Home Campaigns");
}

void CampaignListScene::show(const engine::SceneEvent& ev) {
    // Everything is built in the "will" phase, before the scene appears; building in the other
    // phase too would add a second set of views.
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    auto bg = engine::addRect(&view(), W / 2, H / 2, W, H);
    bg->setFill(toColor(app_.state().color[kSkinBlipdash].background));
    // The list goes in before the header, so the header is drawn over the strip where the two
    // overlap and tiles scroll away beneath it.
    buildList();
    buildHeader();
    // Only addresses reach onOpenUrl, and its result tells the engine whether the event was
    // handled. The listener is tied to the scene's scope because it captures this.
    e.addPlatformListener(
        [this](const engine::PlatformEvent& pe) {
            return pe.type == engine::PlatformEvent::Type::openUrl && onOpenUrl(pe.text);
        },
        scope());
}

void CampaignListScene::hide(const engine::SceneEvent& ev) {
    // Waits for the "did" phase, so the views last through the outgoing transition; the next visit
    // then builds its tiles anew from the shared state.
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

void CampaignListScene::buildHeader() {
    engine::Engine& e = app_.engine();
    SharedState& s = app_.state();
    if (auto header = e.addImage(&view(), kHeader, kHeaderW, kHeaderH)) header->setPosition(kHeaderW / 2, kHeaderH / 2);
    const ProfileLook look = readProfileLook(e, app_.files(), s.userData, kEmailPicture);
    if (auto picture = e.addImage(&view(), look.picture.name, kPictureSize, kPictureSize, look.picture.base)) {
        picture->setPosition(kPictureX, kPictureY);
        // A photo is cut round to sit in the ring.
        if (look.facebook) e.setImageMask(*picture, kProfileMask, kPictureSize / 92, kPictureSize / 92);
        picture->setName("profile_picture");
    }
    // Added after the picture so that it lies on top; at 72 against 62 it reaches 5 units beyond
    // the picture on each side.
    if (auto ring = e.addImage(&view(), kRing, kRingSize, kRingSize)) ring->setPosition(kPictureX, kPictureY);
    CaptionStyle name{font::black, 19};
    name.align = engine::TextAlign::left;
    if (auto t = addCaption(e, view(), look.name, name, 0, kNameY)) {
        // The anchor moves to the left edge before x is set, so a name of any length starts at 86
        // and grows to the right.
        t->setAnchor(0, 0.5f);
        t->setX(kNameX);
        t->setName("player_name");
    }
    CaptionStyle tag{font::bold, 12};
    tag.align = engine::TextAlign::left;
    if (auto t = addCaption(e, view(), kTagline, tag, 0, kTaglineY)) {
        t->setAnchor(0, 0.5f);
        t->setX(kNameX);
    }
}

void CampaignListScene::buildList() {
    engine::Engine& e = app_.engine();
    SharedState& s = app_.state();
    tiles_ = buildTiles(s.json, s.game);
    // Runs parallel to tiles_: tile number n is at n - 1 in both. It gets its full size before the
    // slots are built, since buildSlot writes into its entry by index.
    views_.assign(tiles_.size(), {});
    engine::ScrollerConfig cfg;
    cfg.id = "campaign_list";
    cfg.top = kListTop;
    cfg.width = e.viewWidth();
    cfg.height = e.viewHeight() - kListTop;
    // Four tiles, for example, give 800 + 4 * 300 = 2000 units.
    cfg.scrollHeight = kExtraHeight + kSlotHeight * static_cast<float>(tiles_.size());
    // The list shows the screen's background through: one fill of the colour, not two.
    cfg.background = std::nullopt;
    list_ = engine::addScrollView(e, &view(), cfg);
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        buildSlot(i, list_->content());
}

void CampaignListScene::buildSlot(std::size_t index, engine::Group& content) {
    engine::Engine& e = app_.engine();
    SharedState& s = app_.state();
    const Tile& t = tiles_[index];
    // Each slot clips to itself, so the slots scrolled away cost nothing to draw.
    auto slot = engine::addGroup(&content);
    // The third slot, index 2, starts at 20 + 2 * 300 = 620.
    slot->setPosition(0, kSlotTop + kSlotHeight * static_cast<float>(index));
    slot->setClip(engine::Rect{0, 0, e.viewWidth(), kSlotHeight});
    const float cx = e.viewWidth() / 2;

    PictureButtonSpec b = tileButton(t);
    // The handler keeps the number, not a reference to the tile, so it does not depend on where
    // tiles_ holds its elements; pressTile looks the tile up again.
    const int number = t.number;
    b.onRelease = [this, number](engine::Button&, const engine::TouchEvent&) { pressTile(number); };
    // Worked out before the spec is moved into the button below, after which its picture names can
    // no longer be relied on.
    const bool ownPictures = t.isCampaign && downloadedPairShown(e, b.downloadedNormal, b.downloadedPressed);
    TileView& v = views_[index];
    v.button = addPictureButton(e, slot.get(), std::move(b), cx, kTileY);
    if (t.isCampaign && !ownPictures) {
        // The built-in tile carries no name of its own.
        CaptionStyle name{font::black, 21, {1, 1, 1, 1}, 150};
        name.align = engine::TextAlign::left;
        // A child of the button, so its place is measured from the button's centre: x = -150 + 22
        // = -128, which puts the name 22 units inside the tile's left edge.
        if (auto label = addCaption(e, *v.button, t.name, name, 0, 0)) {
            label->setAnchor(0, 0.5f);
            label->setPosition(-kTileW / 2 + 22, -28);
        }
    }
    if (!t.likePicture.empty()) {
        // Added after the button and at the same size and centre, so it covers the whole tile
        // until onOpenUrl hides it.
        v.like = addPicture(e, slot.get(), t.likePicture, kLikeVeil, kTileW, kTileH);
        if (v.like) {
            v.like->setPosition(cx, kTileY);
            v.like->setName("like_" + std::to_string(t.number));
        }
    }
    if (t.isCampaign) {
        const TileCaption caption = tileCaption(t.status);
        if (!caption.text.empty()) addCaption(e, *slot, caption.text, CaptionStyle{font::bold, 14}, cx, kCaptionY);
        if (caption.clock != TileCaption::Clock::none) {
            // positionTable counts from 1 and is not checked here: it must point into the same
            // campaign list that buildTiles read.
            const CampaignRecord& r = s.json.campaign[static_cast<std::size_t>(t.positionTable) - 1];
            // A running clock counts to the campaign's end, the other kind to its start; a missing
            // time counts as 0.
            const double target = (caption.clock == TileCaption::Clock::toEnd ? r.end_time : r.init_time).value_or(0);
            // The time left is measured from the record's own current_time, not the device's
            // clock, and is worked out once per build, so the digits stand still while the list is
            // shown.
            const CountdownParts parts = countdownParts(r.current_time.value_or(0), target);
            // Shared by the whole app and overwritten by each slot with a clock, so once the list
            // is built these hold the values of the last such tile.
            s.days = parts.days;
            s.hours = parts.hours;
            s.mins = parts.mins;
            s.secs = static_cast<double>(parts.secs);
            if (auto clock = e.addImage(slot.get(), kClock, 300, 56)) clock->setPosition(cx, kClockY);
            const std::array<std::string, 6> digits = clockDigits(parts);
            for (std::size_t k = 0; k < digits.size(); ++k)
                addCaption(e, *slot, digits[k], CaptionStyle{font::black, 26, {0.063f, 0.137f, 0.247f, 1}},
                           kClockLeft + kDigitX[k], kDigitY);
            const char* labels[3] = {kDays, kHours, kMinutes};
            for (std::size_t k = 0; k < 3; ++k)
                addCaption(e, *slot, labels[k], CaptionStyle{font::bold, 11}, kClockLeft + kLabelX[k], kLabelY);
        }
    }
    if (auto line = e.addImage(slot.get(), kLine, 320, 4)) line->setPosition(cx, kLineY);
}

void CampaignListScene::pressTile(int number) {
    // The number also comes from callers outside the scene; the test for less than 1 must come
    // first, as a negative number would turn into a huge unsigned one.
    if (number < 1 || static_cast<std::size_t>(number) > tiles_.size()) return;
    // A copy, so the steps below all work on the same tile whatever they change in the scene.
    const Tile t = tiles_[static_cast<std::size_t>(number) - 1];
    SharedState& s = app_.state();
    // Applied before the event's properties are gathered, because those are read from the state as
    // well as from the tile.
    applyTilePress(s, t);
    nlohmann::json props = tilePressProperties(t, s);
    app_.mixpanel().trackEvent("Campaign Button Pressed", props);
    switch (tileAction(t)) {
    case TileAction::likePage: openLikePage(t); break;
    case TileAction::enterLoader:
        // Set before leaving, so the state already names this campaign when the scene change
        // starts. The ended case goes to the same loader but without the fade.
        s.positionTable = t.positionTable;
        leaveScene(*this, scene_id::loadingCamp, changeWith("fade", 900, 1));
        break;
    case TileAction::enterEnded:
        s.positionTable = t.positionTable;
        leaveScene(*this, scene_id::loadingCamp);
        break;
    case TileAction::none: break;
    }
}

void CampaignListScene::openLikePage(const Tile& t) {
    const std::optional<std::string> uid = likePageUserId(app_.files().openData("id", doc::user));
    // Without the backend's user id the page could not send the player back.
    if (!uid) {
        engine::logLine("like page: no backend user id stored, not opened");
        return;
    }
    const std::string url = likePageUrl(app_.KEY().API, t.campaignID, *uid, t.positionTable);
    // The hook may be unset, in which case the press opens nothing.
    if (app_.ui().openUrl) app_.ui().openUrl(url);
}

bool CampaignListScene::onOpenUrl(const std::string& url) {
    // False leaves the address to others. Once the scheme is found each path returns true, even
    // when no gate is lifted.
    if (url.find("plinkora://") == std::string::npos) return false;
    // The tile count is passed in so that the number can be checked against it; the indexing below
    // relies on a result from 1 to that count.
    const std::optional<int> n = launchUrlTile(url, static_cast<int>(tiles_.size()));
    if (!n) {
        engine::logLine("launch address names no tile: ignored");
        return true;
    }
    TileView& v = views_[static_cast<std::size_t>(*n) - 1];
    // A gate that is already hidden counts as none, so the same address arriving twice changes
    // nothing the second time.
    if (!v.like || !v.like->visible()) {
        engine::logLine("launch address: tile " + std::to_string(*n) + " has no like gate");
        return true;
    }
    v.like->setVisible(false);
    // The picture and the tile's flag change together, so the next press acts on a tile without
    // its gate. Only this scene's copy changes: a rebuilt list takes the flag from buildTiles
    // again.
    tiles_[static_cast<std::size_t>(*n) - 1].isLike = false;
    engine::logLine("launch address: like gate of tile " + std::to_string(*n) + " lifted");
    return true;
}

} // namespace plinkora
