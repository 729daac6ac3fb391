// The live and final leaderboards.
#include "app/screens/leaderboards/leaderboard_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/file_store.hpp"
#include "app/core/score_text.hpp"
#include "app/core/skin_game.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/campaign_look.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/connectivity_probe.hpp"

#include "engine/widgets/system_ui.hpp"

namespace plinkora {
namespace {

// Texts.
constexpr const char* kTitle = "PUNTUACIONES";
constexpr const char* kCampaign = "Campaña ";
constexpr const char* kYourScore = "TU PUNTUACIÓN";
constexpr const char* kProbeTitle = "Error de Conexión";
constexpr const char* kProbeText = ".";
constexpr const char* kProbeButton = "OK";

// The header's texts when no campaign colours apply: the marker blue.
constexpr engine::Color kHeaderBlue = kMarkerBlue;

// Layout: fractions of the content height, else content units.
constexpr float kTitleY = 0.135f;
// Panel edges as height fractions: at a content height of 480 the panel runs from 81.6 to 153.6,
// 72 units high.
constexpr float kPanelTop = 0.17f, kPanelBottom = 0.32f, kPanelW = 290;
constexpr float kListTop = 0.335f;
constexpr float kListW = 320, kMaskH = 448; // the list's clip, "images/menu/mask-320x448.png"
constexpr float kRowH = 40;
constexpr float kPositionX = 34, kNameX = 70, kScoreRight = 304;
constexpr float kRowTextSize = 15, kPositionSize = 17;

} // namespace

// The final leaderboard counts as sponsored without asking the shared state, so code that relies
// on this must still cope with a missing campaign record.
bool LeaderboardScene::sponsored() const { return kind_ == Kind::final || isSponsored(app_.state()); }

// Sets up what the header and the rows read later: skin, player position, tier bounds and full
// name are worked out once here and kept for the life of the scene.
void LeaderboardScene::create(const engine::SceneEvent&) {
    SharedState& s = app_.state();
    // The final leaderboard keeps the page the campaign loader fetched until its own comes.
    if (kind_ == Kind::live) s.users.clear();
    offset_ = shownOffset_ = 0;
    busy_ = armed_ = false;
    skin_ = SkinTable<int>::inRange(s.indexGame.value_or(0)) ? *s.indexGame : kSkinMunchora;
    playerPos_ = playerPosition(s);
    bounds_ = tierBounds(s);
    // The prize count in effect is published to the shared state too, so it matches the one the
    // rows are coloured by.
    s.total_prizes = bounds_.prizeCount;
    const FileStore& f = app_.files();
    std::string last;
    if (f.doesFileExist(std::string(doc::userdata) + ".txt")) {
        // The first non-empty string wins, with last_name before middle_name. When neither is
        // there, last stays empty and the full name ends in a blank, which namesThePlayer allows
        // for.
        for (const char* key : {"last_name", "middle_name"}) {
            const auto v = f.openData(key, doc::userdata);
            if (v && v->is_string() && !v->get<std::string>().empty()) {
                last = v->get<std::string>();
                break;
            }
        }
    }
    s.userData.lastName = last;
    fullName_ = s.userData.name + " " + s.userData.lastName;
}

void LeaderboardScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    buildHeader();
    // The list gets a group of its own before the menu is made: a list rebuilt after a load goes
    // back into this group instead of being added to the view after the menu.
    listLayer_ = engine::addGroup(&view());
    // At offset 0 this asks for the first page. The list built next fills the wait with
    // placeholders, or with the rows already held on the final leaderboard, and is replaced when
    // the page comes.
    tableViewReload("up");
    buildList();
    if (kind_ == Kind::final)
        createFinalMenu(app_, *this, true);
    else
        createMenu(app_, *this, true);
}

void LeaderboardScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::did) return;
    // A load still running ends with the screen: its wait and probe belong to it.
    if (busy_) nativeUi().setActivityIndicator(false);
    manager().unloadScene(id());
}

void LeaderboardScene::buildHeader() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const bool brand = sponsored();
    addScreenBackground(app_, view(), brand);
    const std::string bold = s.tipografia.bold[skin_];
    const std::string reg = s.tipografia.reg[skin_];
    if (auto t = addCaption(e, view(), kTitle, CaptionStyle{bold, 24}, W / 2, H * kTitleY)) t->setName("title");

    const float top = H * kPanelTop, bottom = H * kPanelBottom, h = bottom - top;
    // The rectangle is placed by its centre, hence the mean of top and bottom.
    auto panel = engine::addRect(&view(), W / 2, (top + bottom) / 2, kPanelW, h);
    panel->setFill(1, 1, 1);
    panel->setName("score_panel");
    // One paint serves the header texts and the divider; the marker blue is passed as the fallback
    // for the campaign's colour.
    const engine::Paint ink = brand
                                  ? skinPaint(app_, skin::UIFourthColor, {kHeaderBlue.r, kHeaderBlue.g, kHeaderBlue.b})
                                  : engine::Paint::solid(kHeaderBlue);
    std::string name;
    if (brand) {
        const CampaignRecord* r = currentRecord(s);
        // Without a record or a name the line shows just the word and its trailing blank.
        name = r && r->name ? *r->name : "";
    } else {
        name = s.brand[skin_].campaignName;
    }
    auto text = [&](const std::string& str, const std::string& font, float size, float x, float y, const char* id) {
        if (auto t = addCaption(e, view(), str, CaptionStyle{font, size}, x, y)) {
            t->setFill(ink);
            t->setName(id);
        }
    };
    text(kCampaign + name, bold, 15, W / 2, top + h * 0.17f, "campaign_name");
    text(kYourScore, reg, 12, W / 2, top + h * 0.4f, "your_score");
    // A null position is shown as "-". It and the score stand 72 units either side of the divider.
    text(valueText(s.userData.pos.is_null() ? nlohmann::json("-") : s.userData.pos), font::black, 26, W / 2 - 72,
         top + h * 0.72f, "player_position");
    text(thousands(s.userData.score), font::black, 26, W / 2 + 72, top + h * 0.72f, "player_score");
    auto divider = engine::addRect(&view(), W / 2, top + h * 0.72f, 2, h * 0.42f);
    divider->setFill(ink);
    divider->setName("score_divider");
}

// Builds a whole new list for the page at shownOffset_. Backgrounds are fixed here as rows are
// inserted, while the texts are looked up in renderRow when the table asks for them, so both must
// count from the same offset.
void LeaderboardScene::buildList() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    // The old list has to leave the layer first, or it would stay there beside the new one.
    if (list_) list_->removeSelf();
    engine::TableViewOptions o;
    o.id = "leaderboard_list";
    o.width = kListW;
    o.left = (W - kListW) / 2;
    o.top = H * kListTop;
    // The list ends at the screen's bottom or at the mask's height, whichever is less: a content
    // height of 480 leaves 319.2 units below the list's top, one of 700 leaves 465.5 and is held
    // to 448.
    o.height = std::min(kMaskH, H - o.top);
    o.onRowRender = [this](const engine::TableRowRender& r) { renderRow(r); };
    o.onRowTouch = [this](const engine::TableRowTouch& t) { rowTouched(t); };
    o.listener = [this](const engine::ScrollEvent& ev) { listEvent(ev); };
    list_ = engine::addTableView(e, listLayer_.get(), std::move(o));
    const ColorSet& set = currentColourSet(app_.state());
    for (int k = 1; k <= kPageSize; ++k) {
        engine::TableRowOptions row;
        row.height = kRowH;
        // Positions count from 1: with shownOffset_ at 100, the first row is position 101. offset_
        // would be wrong here, as it may already name a page still loading.
        row.rowColor = rowBackground(shownOffset_ + k, playerPos_, bounds_, set);
        row.lineColor = {0, 0, 0, 0};
        list_->insertRow(std::move(row));
    }
}

void LeaderboardScene::renderRow(const engine::TableRowRender& row) {
    engine::Engine& e = app_.engine();
    // The same sum as in buildList, with row indexes counted from 1, so a row's texts belong to
    // its background.
    const long long p = shownOffset_ + row.index;
    const RowLook look = rowLook(p, app_.state(), playerPos_, bounds_, fullName_, skin_);
    const float cy = row.height / 2;
    if (auto t =
            addCaption(e, *row.view, look.position, CaptionStyle{look.positionFont, kPositionSize}, kPositionX, cy))
        t->setFill(look.positionColor);
    CaptionStyle name{look.nameFont, kRowTextSize, look.nameColor};
    name.align = engine::TextAlign::left;
    if (auto t = addCaption(e, *row.view, look.name, name, 0, cy)) {
        // With the anchor at the left edge, names of different lengths all start at kNameX; the
        // score below is anchored at its right edge so that its digits end at kScoreRight.
        t->setAnchor(0, 0.5f);
        t->setX(kNameX);
    }
    CaptionStyle score{look.nameFont, kRowTextSize, look.nameColor};
    score.align = engine::TextAlign::right;
    if (auto t = addCaption(e, *row.view, look.score, score, 0, cy)) {
        t->setAnchor(1, 0.5f);
        t->setX(kScoreRight);
    }
}

void LeaderboardScene::rowTouched(const engine::TableRowTouch& touch) {
    // Only the release counts, so one tap sends at most one event.
    if (touch.phase != engine::TouchPhase::ended) return;
    const double p = shownOffset_ + touch.index;
    if (const auto event = tapEvent(p, playerPos_, bounds_, sponsored())) app_.mixpanel().trackEvent(*event);
}

// A pull takes two steps: the finger's travel arms it, then the event without a phase that reports
// the limit fires it. Scrolling to an end with a shorter drag therefore loads nothing.
void LeaderboardScene::listEvent(const engine::ScrollEvent& ev) {
    if (!list_) return;
    if (ev.phase == engine::TouchPhase::began) {
        pullStartY_ = ev.contentY;
        armed_ = false;
    } else if (ev.phase == engine::TouchPhase::moved) {
        const float moved = list_->contentY() - pullStartY_;
        // Travel is measured from where the touch began: from -200 to -105 is 95 down and arms,
        // while from -200 to -295 is 95 up and does not. Once armed, it stays so if the finger
        // moves back, until a load is asked for or a new touch begins.
        if (moved > kArmDown || -moved > kArmUp) armed_ = true;
    } else if (!ev.phase && ev.limitReached && armed_) {
        // Content pulled down shows the top end, so it asks for the page above; the names of the
        // two directions are opposite. Disarming first lets one pull ask for one load.
        if (ev.direction == "down") {
            armed_ = false;
            tableViewReload("up");
        } else if (ev.direction == "up") {
            armed_ = false;
            tableViewReload("down");
        }
    }
}

// offset_ moves to the wanted page at once while shownOffset_ stays on the visible one. From page
// offset 100, "down" makes offset_ 200; success then brings shownOffset_ to 200, and a failure
// puts offset_ back to 100. Outside a load the two are equal.
void LeaderboardScene::tableViewReload(std::string_view direction) {
    if (busy_) return;
    if (direction == "up") {
        if (offset_ > 0) offset_ -= kPageSize;
    } else if (direction == "down" && offset_ < kLastOffset) {
        offset_ += kPageSize;
    } else {
        return;
    }
    nativeUi().setActivityIndicator(true);
    // Set before the probe starts, so that a second pull is refused during the probe as well as
    // during the request.
    busy_ = true;
    probeThenRequest();
}

void LeaderboardScene::probeThenRequest() {
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) {
        if (online) {
            requestPage();
            return;
        }
        nativeUi().showAlert(kProbeTitle, kProbeText, {kProbeButton}, {}, scope());
        // No request was made, so the page number returns to the one on screen; otherwise the next
        // pull would skip a page.
        offset_ = shownOffset_;
        endLoad();
    });
}

void LeaderboardScene::requestPage() {
    SharedState& s = app_.state();
    ApiClient& api = app_.api();
    // The page's size and offset go into the shared state before the request is started.
    s.limit = kPageSize;
    s.offset = offset_;
    api.isDoneT = false;
    request_ = kind_ == Kind::final ? api.requestLeaderboardPage() : api.requestPOST(api::GET_LEADERBOARD);
    // The wait keeps its own copy of the serial, so it follows this request and is not ended by
    // the outcome of another.
    const std::uint64_t serial = request_;
    waiter_.wait(
        [&api, serial] {
            // Failure has to end the wait too, or busy_ would stay set and block further loads.
            return api.settled(api::GET_LEADERBOARD, serial) || api.failed(api::GET_LEADERBOARD, serial);
        },
        [this, &api, serial] { pageEnded(api.failed(api::GET_LEADERBOARD, serial)); });
}

void LeaderboardScene::pageEnded(bool failed) {
    ApiClient& api = app_.api();
    api.isDoneT = false;
    if (failed) {
        // The page did not come: the list stays as it was, on its own page.
        api.isDoneTFailed = false;
        offset_ = shownOffset_;
    } else {
        // This must come before buildList, which numbers and colours its rows from shownOffset_,
        // as renderRow does afterwards.
        shownOffset_ = offset_;
        buildList();
    }
    endLoad();
}

// The common end of a load, whether offline, failed or shown; a path that missed it would leave
// the indicator on and refuse later pulls.
void LeaderboardScene::endLoad() {
    busy_ = false;
    nativeUi().setActivityIndicator(false);
}

} // namespace plinkora
