// The round background and the "mask" and "slide_up" backdrops.
#include "app/games/round/sponsored_background.hpp"

#include "app/core/app.hpp"
#include "app/ui/picture_resolver.hpp"

namespace plinkora {

namespace {

// Prefix of the campaign's own background picture; the campaign id follows it.
constexpr const char* kBackgroundKey = "UIGameSceneBackground_";
constexpr float kMaskedOpacity = 0.1f;

// Where a wrapped "slide_up" layer rejoins the stack, in content heights.
float wrapOf(GameKind game) { return game == GameKind::blipdash ? 0.45f : 0.5f; }

std::string layerKey(int n) { return "fondo_" + std::to_string(n) + "_"; }

// `positionTable` counts from 1, so 1 gives `list[0]`. Unset, below 1 or past the end gives null,
// and build() then adds no effect layers. The pointer leads into the shared list, so it is for use
// at once, not for keeping.
const CampaignRecord* currentRecord(const SharedState& s) {
    const auto& list = s.json.campaign;
    if (!s.positionTable || *s.positionTable < 1 || static_cast<std::size_t>(*s.positionTable) > list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(*s.positionTable - 1)];
}

} // namespace

int maskBottomLayer(int die) {
    if (die == 2) return 3;
    if (die == 3) return 4;
    return 5;
}

// With `viewH` 480, `wrap` 0.5 and three layers, the centres start at 240, 720 and 1200. After 480
// frames they are -240, 240 and 720; the next call sends the first to 2.5 * 480 = 1200, one height
// below the last, and then moves all three, to 1199, 239 and 719. With `wrap` 0.45 the jump goes
// to 1176 instead, 24 units closer.
void slideUpStep(std::vector<float>& centres, float viewH, float wrap) {
    const float n = static_cast<float>(centres.size());
    for (float& c : centres)
        if (c <= -0.5f * viewH) c = (wrap + n - 1) * viewH;
    for (float& c : centres)
        c -= 1;
}

SponsoredBackground::SponsoredBackground(App& app, engine::Scene& owner, GameKind game)
    : app_(app), owner_(owner), game_(game) {}

void SponsoredBackground::build() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const std::string builtIn = "images/" + std::string(roundRules(game_).gameId) + "/scene/3_game/background.png";
    const bool sponsored = s.isBrand.value_or(false) && (game_ != GameKind::blipdash || s.isImage.value_or(false));
    const CampaignRecord* record = sponsored ? currentRecord(s) : nullptr;

    picture_ = addPicture(e, &owner_.view(), sponsored ? kBackgroundKey + s.campaignID : "", builtIn, W, H);
    if (picture_) {
        picture_->setPosition(W / 2, H / 2);
        picture_->setName("round_background");
    }
    // An effect name other than the two below builds nothing, so `effect_` stays empty and start()
    // returns at once.
    if (!record || !record->bgEffect) return;
    if (*record->bgEffect == "mask")
        buildMask(s.campaignID);
    else if (*record->bgEffect == "slide_up")
        buildSlideUp(s.campaignID, record->numOfBackgrounds);
}

void SponsoredBackground::buildMask(const std::string& campaignID) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    die_ = static_cast<int>(e.random().range(1, 5));
    effect_ = "mask";
    bool any = false;
    for (int n : {maskBottomLayer(die_), 2, 1}) {
        const engine::ImagePtr layer = addLayer(layerKey(n) + campaignID);
        if (layer) {
            layer->setPosition(W / 2, H / 2);
            layer->setName("fondo_" + std::to_string(n));
            any = true;
        }
        // A missing picture is pushed as null too, because start() finds the sliding "fondo_2" by
        // its index, 1.
        layers_.push_back(layer);
    }
    // Dimmed only under layers that are there: missing pictures never leave a dark screen.
    if (any && picture_) picture_->setAlpha(kMaskedOpacity);
}

void SponsoredBackground::buildSlideUp(const std::string& campaignID, int count) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    effect_ = "slide_up";
    for (int i = 1; i <= count; ++i) {
        const float centre = (0.5f + static_cast<float>(i - 1)) * H;
        const engine::ImagePtr layer = addLayer(layerKey(i) + campaignID);
        if (layer) {
            layer->setPosition(W / 2, centre);
            layer->setName("fondo_" + std::to_string(i));
        }
        layers_.push_back(layer);
        // The centre is kept even when the picture is missing: slideUpStep() takes the number of
        // layers from this list, and scrollFrame() pairs the two lists by index. A missing layer
        // therefore scrolls past as a gap.
        centres_.push_back(centre);
    }
}

// A layer has no built-in picture: a missing one is left out and the background shows there.
engine::ImagePtr SponsoredBackground::addLayer(const std::string& name) {
    engine::Engine& e = app_.engine();
    const Picture p = resolvePicture(e, name, "");
    if (p.base != engine::ImageBase::documents) return nullptr;
    return e.addImage(&owner_.view(), p.name, e.viewWidth(), e.viewHeight(), p.base);
}

void SponsoredBackground::start() {
    if (effect_.empty()) return;
    // In munchora this also means that a scroller once stopped is not started again in the same
    // scene. In blipdash it resumes from the centres it had reached.
    if (game_ != GameKind::blipdash && started_) return; // munchora: once per round scene
    started_ = true;
    if (effect_ == "mask") {
        const engine::ImagePtr& slide = layers_.size() > 1 ? layers_[1] : nullptr;
        if (!slide) return;
        engine::TransitionParams p;
        p.time = kMaskSlideMs;
        // The slide ends past the top edge: with a height of 480 the centre goes from 240 to -480,
        // which puts the layer's bottom edge at -240.
        p.y = -app_.engine().viewHeight();
        // A further slide runs beside the one under way, from where the layer stands.
        app_.engine().transitions().to(slide, p, owner_.scope());
        return;
    }
    // A second listener would move the layers two units a frame, and its id would overwrite the
    // first one, which stopScroller() could then no longer remove.
    if (scrollerRunning()) return;
    scroller_ = app_.engine().addFrameListener([this] { scrollFrame(); }, owner_.scope());
}

void SponsoredBackground::stopScroller() {
    if (!scrollerRunning()) return;
    app_.engine().removeFrameListener(scroller_);
    // Clearing the id makes scrollerRunning() false, so a repeated stop does nothing and start()
    // may register again.
    scroller_ = {};
}

// `centres_` holds the true positions and the images only follow it. The step is one unit for each
// frame, whatever time the frame took.
void SponsoredBackground::scrollFrame() {
    slideUpStep(centres_, app_.engine().viewHeight(), wrapOf(game_));
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i]) layers_[i]->setY(centres_[i]);
}

} // namespace plinkora
