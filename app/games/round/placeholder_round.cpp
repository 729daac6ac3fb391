// The placeholder round.
#include "app/games/round/placeholder_round.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"

#include "app/ui/caption.hpp"

#include "engine/log.hpp"
#include "engine/widgets/button.hpp"

namespace plinkora {

namespace {
// Runs a bare round for any game kind: a caption, a score, a button that raises it and one that
// loses. lose() is the common way out of play. Munchora goes from there through its entry points
// to endTime and the time's-up overlay, and gotoGameOver follows later; orbizoom and blipdash wait
// out the explosion time and run the chooser; practice returns to the startup loader. `playing_`
// lets a loss count once, and codeGame() resumes after a continue.
constexpr std::int64_t kExplosionMs = 400;
constexpr std::int64_t kOrbizoomCountdownMs = 3000;
constexpr double kPoints = 100;
constexpr const char* kFont = font::bold;

// `positionTable` counts from 1, so 3 reads element 2. Null when it is absent, below 1 or past the
// end of the list.
const CampaignRecord* currentRecord(const SharedState& s) {
    const auto& list = s.json.campaign;
    if (!s.positionTable || *s.positionTable < 1 || static_cast<std::size_t>(*s.positionTable) > list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(*s.positionTable - 1)];
}
} // namespace

void PlaceholderRound::onCreate() {
    engine::logLine(id() + " is a placeholder: this game is not built yet");
    // Only munchora is reached through the shared entry points; the hooks are tied to this scene's
    // scope because they capture this object.
    if (game() == GameKind::munchora)
        app().munchoraEntryPoints().attach(scope(), {[this] { endTime(); }, [this] { gotoGameOver(); },
                                                     [](const engine::TouchEvent&) { return true; }});
}

void PlaceholderRound::buildRound() {
    engine::Engine& e = app().engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    if (game() == GameKind::orbizoom || game() == GameKind::practice) {
        auto bg = engine::addRect(&view(), W / 2, H / 2, W, H);
        bg->setFill(0.04f, 0.16f, 0.26f);
    }
    // A continued round takes its score from the parameters, or 0 if they carry none; otherwise
    // the score is left as it is.
    if (roundParams().isCode.value_or(false)) score_ = roundParams().score.value_or(0);
    playing_ = true;
    auto text = [&](const std::string& t, float size, float y) {
        return addCaption(e, view(), t, CaptionStyle{kFont, size, {1, 1, 1, 1}, W * 0.85f}, W / 2, y);
    };
    if (auto t = text("Placeholder: " + id(), 13, H * 0.3f)) t->setName("placeholder_label");
    scoreText_ = text("", 20, H * 0.4f);
    if (scoreText_) scoreText_->setName("placeholder_score");
    showScore();
    auto button = [&](const std::string& idName, const std::string& label, float y, std::function<void()> fn) {
        engine::ButtonOptions b;
        b.id = idName;
        b.width = W * 0.6f;
        b.height = 36;
        b.label = label;
        b.font = kFont;
        // The tutorial test sits in this wrapper, so it holds for every button made here: a press
        // while the tutorial shows does nothing.
        b.onRelease = [this, fn](engine::Button&, const engine::TouchEvent&) {
            if (!tutorialShowing()) fn();
        };
        engine::addButton(e, &view(), b, W / 2, y);
    };
    button("placeholder_points", "+100", H * 0.5f, [this] {
        if (!playing_) return;
        score_ += kPoints;
        showScore();
    });
    // The practice round's one way out is its end overlay's, back to the startup loader.
    if (game() == GameKind::practice)
        button("placeholder_exit", "Volver", H * 0.6f, [this] { lose(); });
    else
        button("placeholder_lose", "Perder", H * 0.6f, [this] { lose(); });
    if (game() == GameKind::munchora)
        app().sounds().playBackgroundMusic();
    else if (game() == GameKind::orbizoom)
        app().sounds().playBackgroundMusicOrbizoom();
    else
        app().sounds().playBackgroundMusicBlipdash();
}

void PlaceholderRound::showScore() {
    // The fraction is cut off for display only; `score_` keeps it.
    if (scoreText_) scoreText_->setText(std::to_string(static_cast<long long>(score_)));
}

void PlaceholderRound::startStep() {
    background().start();
    if (game() != GameKind::orbizoom) return;
    // A continued orbizoom round skips the countdown and can be lost at once.
    if (roundParams().isCode.value_or(false)) {
        playStarted_ = true;
        return;
    }
    app().engine().timers().schedule(
        kOrbizoomCountdownMs, [this] { playStarted_ = true; }, scope());
}

bool PlaceholderRound::countsAsLive() const {
    // `playing_` is already true once the round is built, so the orbizoom countdown needs the
    // second flag to keep from counting as live.
    if (game() == GameKind::orbizoom) return playing_ && playStarted_;
    return RoundScene::countsAsLive();
}

// Goes through the same guards as the button: nothing happens if the round is already lost or
// orbizoom is still counting down.
void PlaceholderRound::endRoundForResume() { lose(); }

void PlaceholderRound::lose() {
    if (!playing_) return;
    if (game() == GameKind::orbizoom && !playStarted_) return;
    // Cleared before the delay below, so a second loss within those 400 ms cannot schedule another
    // ending and the points button stops adding.
    playing_ = false;
    if (game() == GameKind::munchora) {
        app().munchoraEntryPoints().endTime(); // the clock's end
        return;
    }
    // The player's or the ship's explosion, then what follows it.
    app().engine().timers().schedule(
        kExplosionMs,
        [this] {
            if (game() == GameKind::practice) {
                engine::SceneOptions o;
                o.effect = "fade";
                o.time = 500;
                manager().unloadScene(id());
                manager().changeScene(scene_id::loading, std::move(o));
                return;
            }
            if (game() == GameKind::orbizoom) app().mixpanel().gameEvents("GameOver Scene");
            // The final score has to be in the shared state before the chooser runs.
            app().state().userData.score = score_;
            runGameOverChooser();
        },
        scope());
}

void PlaceholderRound::endTime() {
    app().mixpanel().gameEvents("End Time");
    openRoundOverlay(scene_id::timesUp);
}

void PlaceholderRound::gotoGameOver() {
    SharedState& s = app().state();
    app().mixpanel().gameEvents("Game Over");
    s.userData.score = score_;
    // Outside a brand, or when the position matches no campaign, `isIAP` keeps its earlier value;
    // a matching record without the flag sets it to false.
    if (s.isBrand.value_or(false))
        if (const CampaignRecord* r = currentRecord(s)) s.isIAP = r->isPurchaseButton.value_or(false);
    runGameOverChooser();
}

void PlaceholderRound::codeGame() {
    switch (game()) {
    case GameKind::practice: return; // never continued
    case GameKind::orbizoom:
        app().mixpanel().gameEvents("codeGame");
        // Orbizoom continues by a re-entry that is handed the score; munchora and blipdash go on
        // in this same object, with score and buttons as they were.
        continueByReentry(score_);
        return;
    case GameKind::munchora:
    case GameKind::blipdash:
        background().stopScroller();
        playing_ = true;
        return;
    }
}

} // namespace plinkora
