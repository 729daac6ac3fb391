// Stand-ins of the end-of-round overlays, and the one way a round opens an overlay.
#include "app/games/round/overlay_stand_ins.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/games/round/round_host.hpp"
#include "app/games/round/round_rules.hpp"

#include "app/ui/app_scene.hpp"
#include "app/ui/caption.hpp"

#include "engine/log.hpp"
#include "engine/widgets/button.hpp"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace plinkora {

namespace {

// Provides simple modal cards for the overlays that follow a round, and opens them. An opening
// call registers the card for an id if no scene has it yet, then opens it with the round's
// parameters. The card leaves by a button or, for two kinds, by a timer; the first exit taken wins
// through `taken_`. Buttons that close the card or give up store their outcome first, and hide()
// acts on it once the card is gone. The banner, the countdown and the move to the second chance
// act directly and leave the outcome empty.
enum class StandInKind { endTime, countLife, shareAndBuy, finalGameOver, countGame };

struct StandInInfo {
    StandInKind kind;
    const char* id;
};

constexpr std::array<StandInInfo, 5> kStandIns = {{
    {StandInKind::endTime, scene_id::timesUp},
    {StandInKind::countLife, scene_id::useALife},
    {StandInKind::shareAndBuy, scene_id::secondChance},
    {StandInKind::finalGameOver, scene_id::finalGameOver},
    {StandInKind::countGame, scene_id::resumeCountdown},
}};

constexpr std::int64_t kBannerMs = 2300; // 1500 shown, 300 fading, 500 closing
constexpr std::int64_t kCountdownStepMs = 1000;
// The opening time is used when a "returnGame" outcome brings up the countdown, the closing time
// when the countdown itself ends.
constexpr std::int64_t kCountdownOpenMs = 400, kCountdownCloseMs = 300;
constexpr std::int64_t kCloseMs = 500;
constexpr std::int64_t kLoaderFadeMs = 500;
constexpr const char* kFont = font::bold;

// The ways out each stand-in offers, by the outcome or hook they lead to.
std::vector<std::string> outcomeButtons(StandInKind k) {
    switch (k) {
    case StandInKind::endTime: return {"gotoGameOver"};
    case StandInKind::countLife: return {"returnGame", "share_and_buy"};
    case StandInKind::shareAndBuy: return {"returnGame", "reboot", "exit"};
    case StandInKind::finalGameOver: return {"reboot", "exit"};
    case StandInKind::countGame: return {"codeGame"};
    }
    // Each enumerator returns above; this serves a value outside the enum, which gets no buttons.
    return {};
}

// A modal card over the round naming the overlay it stands in for, the parameters it was
// given and the ways out its round relies on.
class OverlayStandIn : public AppScene {
  public:
    OverlayStandIn(App& app, StandInKind kind) : AppScene(app, RecordsScene::never), kind_(kind) {}

  protected:
    void create(const engine::SceneEvent&) override {
        // Stays false until the did phase of hide() sets it back to true, so the two lines must be
        // changed together.
        if (kind_ == StandInKind::shareAndBuy) app_.state().resume = false;
    }

    void show(const engine::SceneEvent& ev) override {
        // show() is called for more than one phase; without this test the card would be drawn and
        // its timers started again.
        if (ev.phase != engine::ScenePhase::will) return;
        const RoundParams p = RoundParams::fromScene(params());
        if (kind_ == StandInKind::shareAndBuy || kind_ == StandInKind::finalGameOver)
            app_.state().isConnect = p.isConnected;
        engine::logLine(id() + " is a placeholder: this overlay is not built yet; params " + params().dump());
        draw();
        engine::Timers& timers = app_.engine().timers();
        if (kind_ == StandInKind::endTime)
            timers.schedule(
                kBannerMs, [this] { bannerEnd(); }, scope());
        // Three ticks, counted from 1: at 1000 ms the text turns from 3 to 2, at 2000 ms to 1, and
        // at 3000 ms the countdown ends.
        if (kind_ == StandInKind::countGame)
            timers.schedule(
                kCountdownStepMs,
                [this](const engine::TimerEvent& t) {
                    if (t.count < 3)
                        setCount(3 - t.count);
                    else
                        countdownEnd();
                },
                scope(), 3);
    }

    void hide(const engine::SceneEvent& ev) override {
        // Outcomes wait for the end of the hide, so that the next overlay or the reboot does not
        // start while this card is still fading.
        if (ev.phase != engine::ScenePhase::did) return;
        // Comes before the outcomes and does not depend on them, so the flag is restored even when
        // no button was pressed.
        if (kind_ == StandInKind::shareAndBuy) app_.state().resume = true;
        RoundHost* host = hostAs<RoundHost>();
        if (outcome_ == "returnGame") {
            RoundParams next = RoundParams::fromScene(params());
            // The countdown gets the round's own parameters except `game`, which is dropped.
            next.game.reset();
            openEndOfRoundOverlay(app_, scene_id::resumeCountdown, next, kCountdownOpenMs);
        } else if (outcome_ == "reboot") {
            if (host) host->rebootScene();
        } else if (outcome_ == "exit") {
            // The round is found through the shared `indexGame`, so that value must still name
            // this round when the hide ends.
            manager().unloadScene(roundIdOfIndexGame(app_.state().indexGame));
        }
    }

  private:
    void draw() {
        engine::Engine& e = app_.engine();
        const float W = e.viewWidth(), H = e.viewHeight();
        auto veil = engine::addRect(&view(), W / 2, H / 2, W, H);
        veil->setFill(0.02f, 0.05f, 0.12f);
        veil->setAlpha(0.94f);
        auto text = [&](const std::string& t, float size, float y) {
            return addCaption(e, view(), t, CaptionStyle{kFont, size, {1, 1, 1, 1}, W * 0.85f}, W / 2, y);
        };
        if (auto t = text("Placeholder: " + id(), 13, H * 0.2f)) t->setName("placeholder_label");
        // The parameters it was given, one a line ("mode: true"); an absent one has no line.
        float py = H * 0.27f;
        // Parameters that are not an object have no keys to list. Strings are shown without the
        // quotes that dump() would add.
        if (params().is_object())
            for (const auto& [key, value] : params().items()) {
                const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
                if (auto t = text(key + ": " + shown, 11, py)) t->setName("placeholder_param_" + key);
                py += 16;
            }
        if (kind_ == StandInKind::countGame) count_ = text("3", 48, H * 0.45f);
        // Buttons are 36 high and 46 apart, leaving gaps of 10; the three of a second chance lie
        // at 0, 46 and 92 below this height.
        float y = H * 0.55f;
        for (const std::string& label : outcomeButtons(kind_)) {
            engine::ButtonOptions b;
            b.id = "placeholder_" + label;
            b.width = W * 0.6f;
            b.height = 36;
            b.label = label;
            b.font = kFont;
            // The label is copied into the handler because the loop's list is gone by the time a
            // button is pressed.
            b.onRelease = [this, label](engine::Button&, const engine::TouchEvent&) { press(label); };
            engine::addButton(e, &view(), b, W / 2, y);
            y += 46;
        }
    }

    void setCount(int n) {
        if (count_) count_->setText(std::to_string(n));
    }

    void press(const std::string& label) {
        if (taken_) return;
        // This and the next line come before `taken_` is set: both functions test and set it
        // themselves, and would return at once if it were already true.
        if (label == "gotoGameOver") return bannerEnd();
        if (label == "codeGame") return countdownEnd();
        taken_ = true;
        SharedState& s = app_.state();
        if (label == "share_and_buy") {
            // As the prompt's countdown end: the second-chance overlay, online.
            RoundParams next = RoundParams::fromScene(params());
            next.isConnected = true;
            // `outcome_` is left empty on this way out, so the hide of this card does not open or
            // reboot anything as well.
            openEndOfRoundOverlay(app_, scene_id::secondChance, next);
            return;
        }
        // Only a continue from the life prompt moves the counter on; "returnGame" from the second
        // chance leaves it alone.
        if (label == "returnGame" && kind_ == StandInKind::countLife) advanceContinueCounter(s.buyNum, s.buyCount);
        // Both flags survive a "returnGame" and are cleared only when the round is given up or
        // started again.
        if (kind_ == StandInKind::shareAndBuy && (label == "reboot" || label == "exit")) {
            s.codeCount = false;
            s.shareCount = false;
        }
        // Must be stored before the scene change or the close below, because hide() reads it.
        outcome_ = label;
        if (label == "exit") {
            engine::SceneOptions o;
            o.effect = "fade";
            o.time = kLoaderFadeMs;
            const bool loaderBuilt = manager().hasScene(scene_id::loadingCamp);
            if (!loaderBuilt) engine::logLine(id() + ": no campaign loader yet; giving up goes to the startup loader");
            manager().changeScene(loaderBuilt ? scene_id::loadingCamp : scene_id::loading, std::move(o));
            return;
        }
        manager().closeOverlay("fade", kCloseMs);
    }

    void bannerEnd() {
        if (taken_) return;
        taken_ = true;
        // Fetched before the close so that the last call needs no member of this card after the
        // close was asked for.
        App& app = app_;
        manager().closeOverlay();
        app.munchoraEntryPoints().gotoGameOver();
    }

    void countdownEnd() {
        if (taken_) return;
        taken_ = true;
        // Looked up while the card is still open; without a host the countdown just closes.
        RoundHost* host = hostAs<RoundHost>();
        manager().closeOverlay("fade", kCountdownCloseMs);
        if (host) host->codeGame(); // as the close starts
    }

    StandInKind kind_;
    std::string outcome_;
    engine::TextPtr count_;
    bool taken_ = false;
};

const StandInInfo* standInOf(const std::string& id) {
    for (const StandInInfo& s : kStandIns)
        if (id == s.id) return &s;
    return nullptr;
}

} // namespace

bool hasOverlayStandIn(const std::string& id) { return standInOf(id) != nullptr; }

void openEndOfRoundOverlay(App& app, const std::string& id, const RoundParams& params, std::int64_t fadeMs) {
    openEndOfRoundOverlayWith(app, id, params.toScene(), fadeMs);
}

void openEndOfRoundOverlayWith(App& app, const std::string& id, engine::SceneParams params, std::int64_t fadeMs) {
    engine::SceneManager& sm = app.scenes();
    if (!sm.hasScene(id)) {
        if (const StandInInfo* s = standInOf(id)) {
            App* a = &app;
            const StandInKind kind = s->kind;
            sm.registerScene(id, [a, kind] { return std::make_unique<OverlayStandIn>(*a, kind); });
        }
    }
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = fadeMs;
    o.params = std::move(params);
    o.isModal = true;
    sm.openOverlay(id, std::move(o));
}

} // namespace plinkora
