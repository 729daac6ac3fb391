// The tutorial gate.
#include "app/games/round/tutorial_gate.hpp"

#include "app/core/app.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/log.hpp"

namespace plinkora {

namespace {

// Layout, as fractions of the content area.
constexpr float kPageW = 0.9f, kPageH = 0.88f;          // of the width, munchora and orbizoom
// The height is a fraction of the width as well, so a page keeps its 2:1 shape on any screen: a
// width of 320 gives 288 by 144.
constexpr float kHalfPageW = 0.9f, kHalfPageH = 0.45f;  // of the width, blipdash
// On a 320 by 480 view the centres are 168 and 264, so the two pages, each 144 high, overlap by
// 48. The second is hidden until the first has faded out.
constexpr float kPage1Y = 0.35f, kPage2Y = 0.55f;       // of the height, blipdash
constexpr float kCheckboxW = 0.37f, kCheckboxH = 0.06f; // of the width, of the height
constexpr float kCheckboxX = 0.25f, kControlsY = 0.9f;
constexpr float kNextSide = 0.15f, kNextX = 0.87f; // of the width
constexpr int kPageFadeMs = 600, kLastBlipdashFadeMs = 1000;

constexpr const char* kPage1Key = "tutorial_1_";
constexpr const char* kPage2Key = "tutorial_2_";

} // namespace

// Only the exact text "true" counts. The "false" that onCheckbox() writes when the box is unticked
// leaves the tutorial showing, as does a document with no value.
bool tutorialTicked(const FileStore& files, const std::string& campaignID) {
    return files.openData2(tutorialDocument(campaignID)) == std::optional<std::string>("true");
}

TutorialLook tutorialLook(GameKind game, const SharedState& s, engine::Engine& engine) {
    TutorialLook look;
    const float W = engine.viewWidth(), H = engine.viewHeight();
    const std::string folder = "images/" + std::string(roundRules(game).gameId) + "/scene/3_game/";
    look.nextNormal = folder + "btn_next_normal@2x.png";
    look.nextPressed = folder + "btn_next_pressed@2x.png";
    const bool brand = s.isBrand.value_or(false);
    // Munchora needs `isImage` as well as `isBrand` before it uses the campaign's pages; the other
    // games need `isBrand` alone. This differs from the backdrop, where blipdash is the game that
    // asks for `isImage`.
    const bool campaignPages = game == GameKind::munchora ? brand && s.isImage.value_or(false) : brand;
    auto page = [&](const char* key, const char* builtIn) {
        return resolvePicture(engine, campaignPages ? key + s.campaignID : "", folder + builtIn);
    };
    if (game == GameKind::blipdash) {
        look.veilAlpha = 0.5f;
        const Picture p1 = page(kPage1Key, "buenos@2x.png"), p2 = page(kPage2Key, "malos@2x.png");
        look.pages.push_back(
            {p1.name, p1.base, kHalfPageW * W, kHalfPageH * W, W / 2, kPage1Y * H, false, 0, kPageFadeMs});
        // The second page starts hidden, fades in over 600 ms after the first has gone, and takes
        // 1000 ms to fade out before the gate closes.
        look.pages.push_back({p2.name, p2.base, kHalfPageW * W, kHalfPageH * W, W / 2, kPage2Y * H, true, kPageFadeMs,
                              kLastBlipdashFadeMs});
        return look;
    }
    look.veilAlpha = 0.9f;
    const Picture p1 = page(kPage1Key, "buenos@2x.png");
    look.pages.push_back({p1.name, p1.base, kPageW * W, kPageH * W, W / 2, H / 2, false, 0, kPageFadeMs});
    return look;
}

TutorialGate::TutorialGate(App& app, engine::Scene& owner, GameKind game) : app_(app), owner_(owner), game_(game) {}

void TutorialGate::run(std::function<void()> then) {
    then_ = std::move(then);
    if (tutorialTicked(app_.files(), app_.state().campaignID)) {
        // The callback is moved out before the call, so the gate no longer holds it while it runs.
        // This path builds no view objects and leaves `showing_` false.
        auto next = std::move(then_);
        if (next) next();
        return;
    }
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    look_ = tutorialLook(game_, app_.state(), e);
    engine::Group& view = owner_.view();

    auto veil = engine::addRect(&view, W / 2, H / 2, W, H);
    veil->setFill(0, 0, 0);
    veil->setAlpha(look_.veilAlpha);
    veil->setName("tutorial_veil");
    veil_ = veil;

    for (std::size_t i = 0; i < look_.pages.size(); ++i) {
        const TutorialPage& p = look_.pages[i];
        engine::ImagePtr img = e.addImage(&view, p.picture, p.width, p.height, p.base);
        if (img) {
            img->setPosition(p.x, p.y);
            img->setName("tutorial_page_" + std::to_string(i + 1));
            if (p.hiddenAtFirst) img->setAlpha(0);
        }
        // A page that could not be loaded is kept as null, so that `pages_` and `look_.pages`
        // share their indexes; fadeOut() relies on that.
        pages_.push_back(img);
    }

    engine::SwitchOptions so;
    so.id = kTutorialCheckboxId;
    so.style = engine::SwitchStyle::checkbox;
    // The box can start unticked without reading the document again: the gate gets this far only
    // when the document does not say "true".
    so.initialSwitchState = false;
    engine::SheetLayout sheet;
    // Two frames of 215 stand side by side in the 430 wide sheet, the first for off and the second
    // for on.
    sheet.frameW = 215;
    sheet.frameH = 56;
    sheet.numFrames = 2;
    sheet.sheetW = 430;
    sheet.sheetH = 56;
    so.sheet = e.loadImageSheet(kTutorialCheckboxSheet, sheet);
    so.frameOff = 1;
    so.frameOn = 2;
    so.width = kCheckboxW * W;
    so.height = kCheckboxH * H;
    so.onPress = [this](engine::Switch& sw) { onCheckbox(sw); };
    checkbox_ = engine::addSwitch(e, &view, so, kCheckboxX * W, kControlsY * H);

    engine::ButtonOptions bo;
    bo.id = kTutorialNextId;
    bo.defaultFile = look_.nextNormal;
    bo.overFile = look_.nextPressed;
    bo.width = bo.height = kNextSide * W;
    bo.onRelease = [this](engine::Button&, const engine::TouchEvent&) { onNext(); };
    next_ = engine::addButton(e, &view, bo, kNextX * W, kControlsY * H);

    showing_ = true;
    step_ = 0;
}

// Each toggle is written at once, without waiting for the gate to close, and ticking does not
// close it. A failed write is only logged and play goes on.
void TutorialGate::onCheckbox(engine::Switch& sw) {
    const std::string& id = app_.state().campaignID;
    // The campaign id comes from the backend: the store refuses a name that is no plain file name.
    if (!app_.files().saveData(sw.isOn() ? "true" : "false", tutorialDocument(id)))
        engine::logLine("tutorial: the document of campaign \"" + id + "\" was not written");
}

void TutorialGate::onNext() {
    // Presses during a fade are dropped; otherwise a quick second press would advance `step_` and
    // start another fade while the first still runs. In blipdash the first accepted press leaves
    // page 0 and the second leaves page 1.
    if (!showing_ || fading_) return;
    const int page = step_;
    ++step_;
    fadeOut(page);
}

// Fades the page out, then either closes the gate or fades the next page in. `fading_` stays set
// through both fades, so the next press counts only once the new page is fully visible.
void TutorialGate::fadeOut(int page) {
    const std::size_t i = static_cast<std::size_t>(page);
    if (i >= look_.pages.size()) return;
    fading_ = true;
    const bool last = i + 1 == look_.pages.size();
    auto afterOut = [this, i, last] {
        if (last) {
            close();
            return;
        }
        const engine::ImagePtr& nextPage = pages_[i + 1];
        // With no second picture there is no fade whose end would clear the flag, so it is cleared
        // here and the next press can close the gate.
        if (!nextPage) {
            fading_ = false;
            return;
        }
        engine::TransitionParams in;
        in.time = look_.pages[i + 1].fadeInMs;
        in.alpha = 1.f;
        in.onComplete = [this](engine::DisplayObject&) { fading_ = false; };
        app_.engine().transitions().to(nextPage, in, owner_.scope());
    };
    const engine::ImagePtr& img = pages_[i];
    // Without an image no transition would ever complete, so the follow-up runs directly;
    // otherwise the gate would stay up and ignore every press.
    if (!img) {
        afterOut();
        return;
    }
    engine::TransitionParams out;
    out.time = look_.pages[i].fadeOutMs;
    out.alpha = 0.f;
    out.onComplete = [afterOut](engine::DisplayObject&) { afterOut(); };
    // The completion uses this gate through `this`; the owner's scope drops the transition when
    // the round is destroyed.
    app_.engine().transitions().to(img, out, owner_.scope());
}

void TutorialGate::close() {
    // Faded pages stay in the view, invisible, until the round goes.
    if (veil_) veil_->removeSelf();
    if (checkbox_) checkbox_->removeSelf();
    if (next_) next_->removeSelf(); // kept alive: this may run inside the button's own release
    showing_ = false;
    fading_ = false;
    // The callback comes last, after the controls are gone and `showing_` is false, so the play it
    // starts finds the gate down. Moving it out first means it runs once.
    auto then = std::move(then_);
    if (then) then();
}

} // namespace plinkora
