// The munchora round: its create and show steps, the tap rules, cleared boards and level
// bonuses, the clock's end, the continue and the way out.
#include "app/games/munchora/munchora_round.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/games/munchora/munchora_libraries.hpp"
#include "app/games/munchora/score_audit_lists.hpp"

#include <cmath>

namespace plinkora::munchora {

namespace {

// The round's own texts.
constexpr const char* kBuiltInTitle = "¡Rompe las Galletas!";
constexpr const char* kBuiltInScoreLabel = "PUNTUACIÓN";
constexpr const char* kLevelText = "Nivel ";
constexpr const char* kStarText = "+2s";
constexpr const char* kTrapText = "-tiempo";
constexpr const char* kBombText = "-pts";
constexpr const char* kMissText = "-25pts";
constexpr const char* kBonusTwo = "+2s";
constexpr const char* kBonusOne = "+1s";
constexpr const char* kBonusNone = "0s";

// Game counters; their spellings are data.
constexpr const char* kStartOnObject = "Start Game Touch Object";
constexpr const char* kStartOnBackground = "Start Game Touch Backgorund";
constexpr const char* kTapPlus = "Tap Plus";
constexpr const char* kTapBad = "Tap Bad Object";
constexpr const char* kTapBomb = "Tap Bomb Object";
constexpr const char* kTotalTap = "Total Tap Object";
constexpr const char* kTapDestroy = "Tap and Destroy Object";
constexpr const char* kObjectType = "Object type ";
constexpr const char* kMissCounter = "-25pts";
constexpr const char* kLevelCounter = "Level";
constexpr const char* kEndTimeCounter = "End Time";
constexpr const char* kGameOverCounter = "Game Over";

// Sounds.
constexpr const char* kWinSound = "sounds/win.mp3";
constexpr const char* kSuperWinSound = "sounds/super_win.mp3";
constexpr const char* kSuperFailSound = "sounds/super_fail.mp3";
constexpr const char* kFailSound = "sounds/fail.mp3";

// Layout, as fractions of the content area (the clock's own view places itself).
constexpr float kTitleY = 0.25f, kTitleSize = 24;
constexpr float kLevelY = 0.3f, kLevelSettleY = 0.2f, kLevelSize = 33, kLevelRise = 100;
constexpr float kBonusY = 0.35f, kBonusSettleY = 0.25f, kBonusSize = 22, kBonusRise = 100;
// These are content units relative to the tap, not fractions of the view.
constexpr float kTapSize = 22, kTapSettle = 30, kTapRise = 40;
// The x is a fraction of the width, while the y is in content units and passed on unscaled.
constexpr float kScoreX = 0.55f, kScoreY = 28, kScoreSize = 13;
constexpr float kClockX = 37, kClockY = 26, kClockSize = 16;

// Clock arguments: a run of n - 50 seconds, a bonus of n + 0.8.
constexpr double kFirstRun = 60;
// Gives 55 - 50 = 5 seconds.
constexpr double kPlainContinue = 55;
// 1.2 + 0.8 makes the two seconds the texts announce; the next constant makes one second in the
// same way.
constexpr double kTwoSeconds = 1.2;
constexpr double kOneSecond = 0.2;
constexpr double kShareSeconds = 5; // a share's continue when the campaign names no `sharesReward`
constexpr double kContinueTimePlay = 55;
constexpr int kMissCost = 25;
constexpr int kLevelBonusDelayMs = 150;

// `positionTable` counts from 1. Null means no brand, no position or a position outside the list,
// and callers then use their built-in values. The lower bound is tested before the cast, since a
// negative number would turn into a huge unsigned one. The result points into the shared state's
// list and is fetched anew at each use.
const CampaignRecord* currentCampaign(const SharedState& s) {
    if (!s.isBrand.value_or(false) || !s.positionTable) return nullptr;
    const auto& list = s.json.campaign;
    if (*s.positionTable < 1 || static_cast<std::size_t>(*s.positionTable) > list.size()) return nullptr;
    return &list[static_cast<std::size_t>(*s.positionTable - 1)];
}

} // namespace

// The libraries belong to the App and outlive this round, so what they hold from the previous
// round is still there until a step below sets it again.
MunchoraRound::MunchoraRound(App& app) : RoundScene(app, GameKind::munchora), lib_(munchoraLibraries(app)) {}

void MunchoraRound::count(const std::string& key) { app().mixpanel().gameEvents(key); }

void MunchoraRound::play(const engine::AudioHandle& sound) { app().sounds().playSound(sound); }

void MunchoraRound::onCreate() {
    SharedState& s = app().state();
    s.timeOver = false;
    // Rebuilds the downloaded keys, which contain the campaign id and may date from an earlier
    // campaign.
    lib_.board.createDir();
    const CampaignRecord* campaign = currentCampaign(s);
    // Kept in the shared state because buildRound reads it later for the title.
    s.gameText = campaign && campaign->game_texts.gameText ? *campaign->game_texts.gameText : kBuiltInTitle;
    buildScoreAuditLists(s, app().engine().random());

    engine::Audio& audio = app().audio();
    win_ = audio.loadSound(kWinSound);
    superWin_ = audio.loadSound(kSuperWinSound);
    superFail_ = audio.loadSound(kSuperFailSound);
    fail_ = audio.loadSound(kFailSound);

    // The clock and the board were wired to these entry points once for the app run. Attaching
    // here makes their calls reach this round, for as long as its scope lasts.
    app().munchoraEntryPoints().attach(scope(), {[this] { endTime(); }, [this] { gotoGameOver(); },
                                                 [this](const engine::TouchEvent& ev) { return onObjectTouch(ev); }});
}

void MunchoraRound::buildRound() {
    SharedState& s = app().state();
    engine::Engine& e = app().engine();
    const float w = e.viewWidth(), h = e.viewHeight();
    app().sounds().playBackgroundMusic();

    // The board draws beneath the clock, the score and every floating text of the round.
    boardLayer_ = engine::addGroup(&view());
    lib_.board.setLevel(1);
    // Must come before newCreate, which inserts into this group and needs the scope to attach
    // touch listeners; without them the board would neither show nor react.
    lib_.board.setGroup(boardLayer_, scope());
    lib_.texts.setGroup(viewPtr(), scope());

    lib_.clock.newTimeText(view(), kClockX, kClockY, kClockSize);

    lib_.texts.newTitle(s.gameText, 0.5f * w, kTitleY * h, kTitleSize);
    // The score counter still holds the last munchora round's score: the first board's star
    // odds go by it.
    lib_.board.newCreate(lib_.board.level(), roundParams().isConnected, lib_.score.getScore());
    lib_.texts.newText(kLevelText + std::to_string(lib_.board.level()), 0.5f * w, kLevelY * h, kLevelSettleY * h,
                       kLevelSize, kLevelRise);

    const CampaignRecord* campaign = currentCampaign(s);
    const std::string label =
        campaign && campaign->game_texts.gamePtsText ? *campaign->game_texts.gamePtsText : kBuiltInScoreLabel;
    // Has to stay after newCreate, which reads the counter for its star odds.
    lib_.score.newScore(view(), 0, kScoreX * w, kScoreY, kScoreSize, ScoreCounter::kGameKey, label);
}

// Taps are ignored until this step sets the flag. The listener handle is kept so that onHideWill
// can take the listener off the same picture.
void MunchoraRound::startStep() {
    acceptingTaps_ = true;
    if (const auto& picture = background().picture()) {
        backgroundListener_ =
            picture->addTouchListener([this](const engine::TouchEvent& ev) { return onBackgroundTouch(ev); }, scope());
    }
}

void MunchoraRound::onHideWill() {
    if (const auto& picture = background().picture()) picture->removeTouchListener(backgroundListener_);
    backgroundListener_ = {};
}

// Both touch handlers call this while `started_` is false, before they apply the tap's own effect.
// The clock is therefore already running when a first tap hits a star or a trap. The argument 60
// gives a first run of 10 seconds.
void MunchoraRound::firstTap(bool onObject) {
    count(onObject ? kStartOnObject : kStartOnBackground);
    started_ = true;
    background().start();
    lib_.texts.deleteTitle();
    lib_.clock.startTimeHour(kFirstRun);
}

void MunchoraRound::feedback(const std::string& text, const engine::TouchEvent& ev, float size, const char* colour) {
    // A tap at y = 200 sends the text to 170, down to 180 and then up to 130 while it fades.
    lib_.texts.newText(text, ev.x, ev.y, ev.y - kTapSettle, size, kTapRise, colour);
}

// The order here is: start the game if needed, apply clock, score and sound effects, change the
// board, then look whether it is cleared. Touches that don't count still return true.
bool MunchoraRound::onObjectTouch(const engine::TouchEvent& ev) {
    if (ev.phase != engine::TouchPhase::began || !acceptingTaps_ || tutorialShowing() || !ev.target) return true;
    const BoardPiece* found = MunchoraBoard::pieceOf(*ev.target);
    if (!found) return true;
    // A copy, because switchObj removes or replaces the object and its userData with it.
    const BoardPiece piece = *found;
    // The object's own position, not the finger's, so the cracked picture or the plop appears
    // exactly where the object stood.
    const float x = ev.target->x(), y = ev.target->y();
    if (!started_) firstTap(true);
    // Comes before switchObj, so `res` still includes the current hit: 1 means this tap destroys
    // the cookie.
    tapOn(piece, ev);
    lib_.board.switchObj(piece.id, x, y, piece.tipe, piece.res);
    if (lib_.board.getNumObj() == 0 || lib_.board.check()) boardCleared();
    return true;
}

// Applies what a hit does to clock, score, counters and feedback, and leaves the board to
// switchObj. Stars, traps and bombs return early, so the total tap counter covers cookies alone.
void MunchoraRound::tapOn(const BoardPiece& piece, const engine::TouchEvent& ev) {
    SharedState& s = app().state();
    switch (piece.tipe) {
    case kStar:
        count(kTapPlus);
        lib_.clock.plusTimeHour(kTwoSeconds);
        feedback(kStarText, ev, kTapSize, "green");
        play(superWin_);
        return;
    case kTrap:
        count(kTapBad);
        lib_.clock.halfTimeHour();
        feedback(kTrapText, ev, kTapSize, "red");
        play(superFail_);
        app().sounds().vibrate();
        return;
    case kBomb:
        count(kTapBomb);
        lib_.score.halfScore();
        feedback(kBombText, ev, kTapSize, "red");
        play(superFail_);
        app().sounds().vibrate();
        // Records the halving in the score audit lists, next to the change of the counter itself.
        addTableSco(s, kBombEntry);
        return;
    default: break;
    }
    count(kTotalTap);
    // A hit that merely cracks the cookie gives a sound but no points; these come with the last
    // hit.
    if (piece.res > 1) {
        play(win_);
        return;
    }
    const int kind = piece.tipe;
    // A cookie is worth 100 per hit it takes, so a kind 3 cookie pays 300.
    const int points = 100 * kind;
    count(kTapDestroy);
    count(kObjectType + std::to_string(kind));
    // Once time is over the points are not added. The audit entry further down has the same
    // condition, so counter and lists stay in step; change both together.
    if (!s.timeOver) lib_.score.plusScore(points);
    std::string won = "+";
    won += std::to_string(points);
    won += "pts";
    // The text grows with the cookie, from 16.5 for kind 1 to 21 for kind 4.
    feedback(won, ev, 15 + 1.5f * static_cast<float>(kind), "yell");
    play(win_);
    if (!s.timeOver) addTableSco(s, kind);
}

void MunchoraRound::boardCleared() {
    // Clears leftover traps, stars and bombs as well, since check() also reports a board holding
    // nothing else. newCreate needs the empty list to number its objects from 1.
    lib_.board.clean();
    const int level = lib_.board.level() + 1;
    lib_.board.setLevel(level);
    // After the time is over the level still rises, but no new board is laid.
    if (!app().state().timeOver) lib_.board.newCreate(level, roundParams().isConnected, lib_.score.getScore());
    // The level is captured by value, so the bonus belongs to this clearing even if the board
    // moves on before the delay ends. The scope ties the timer to the round.
    app().engine().timers().schedule(
        kLevelBonusDelayMs, [this, level] { levelBonus(level); }, scope());
}

// `level` is the level just reached. With minLevel 5 and maxLevel 10, levels up to 4 give two
// seconds, 5 to 10 give one, and 11 upwards give none. The top limit is tested first. The level
// text and counter follow in all three cases.
void MunchoraRound::levelBonus(int level) {
    const SharedState& s = app().state();
    engine::Engine& e = app().engine();
    const float w = e.viewWidth(), h = e.viewHeight();
    const char* text = kBonusNone;
    const char* colour = "red";
    if (level > s.maxLevel) {
        // No time above the top level.
    } else if (level >= s.minLevel) {
        lib_.clock.plusTimeHour(kOneSecond);
        text = kBonusOne;
        colour = "green";
    } else {
        lib_.clock.plusTimeHour(kTwoSeconds);
        text = kBonusTwo;
        colour = "green";
    }
    lib_.texts.newText(text, 0.5f * w, kBonusY * h, kBonusSettleY * h, kBonusSize, kBonusRise, colour);
    count(kLevelCounter);
    lib_.texts.newText(kLevelText + std::to_string(level), 0.5f * w, kLevelY * h, kLevelSettleY * h, kLevelSize,
                       kLevelRise);
}

bool MunchoraRound::onBackgroundTouch(const engine::TouchEvent& ev) {
    if (ev.phase != engine::TouchPhase::began || !acceptingTaps_ || tutorialShowing()) return true;
    // A first tap beside the objects starts the game just like one on an object.
    if (!started_) firstTap(false);
    // With nothing to lose, a miss has no effect at all: no counter, audit entry, text or sound.
    if (lib_.score.getScore() == 0) return true;
    count(kMissCounter);
    lib_.score.takeOffScore(kMissCost);
    // Goes with the deduction above, so the audit lists follow the counter.
    addTableSco(app().state(), kMissToken);
    feedback(kMissText, ev, kTapSize, "red");
    play(fail_);
    app().sounds().vibrate();
    return true;
}

// Called by the clock through the entry points. It opens the overlay and leaves the score alone;
// gotoGameOver stores that later.
void MunchoraRound::endTime() {
    count(kEndTimeCounter);
    openRoundOverlay(scene_id::timesUp);
}

void MunchoraRound::gotoGameOver() {
    SharedState& s = app().state();
    count(kGameOverCounter);
    // Stored before the chooser runs, so the final score is in the shared state by then.
    s.userData.score = lib_.score.getScore();
    // Without a current campaign `isIAP` keeps its earlier value; a campaign that doesn't state
    // the flag sets it to false.
    if (const CampaignRecord* campaign = currentCampaign(s)) s.isIAP = campaign->isPurchaseButton.value_or(false);
    runGameOverChooser();
}

double MunchoraRound::shareRewardSeconds() const {
    const CampaignRecord* campaign = currentCampaign(app().state());
    // A missing or non-finite reward falls back to five seconds, which keeps NaN or infinity away
    // from the clock.
    if (campaign && campaign->sharesReward && std::isfinite(*campaign->sharesReward)) return *campaign->sharesReward;
    return kShareSeconds;
}

// Resumes play after a continue. Clearing `timeOver` lets points and new boards count again. The
// clock restarts from the first source that applies: a granted number of seconds, a share reward,
// or the plain five seconds.
void MunchoraRound::codeGame() {
    SharedState& s = app().state();
    s.timeOver = false;
    if (background().effect() == "slide_up") background().stopScroller();
    // Before the first tap there is no run to extend; firstTap will start the clock.
    if (!started_) return;
    s.timePlay = kContinueTimePlay;
    const double grant = s.var && std::isfinite(*s.var) ? *s.var : 0;
    if (grant > 0) {
        // startTimeHour runs for its argument less 50, so a grant of 20 is passed as 70.
        lib_.clock.startTimeHour(grant + 50);
        // The grant is used up here, or the next continue would get it again. A share reward
        // waiting at the same time is left for a later continue.
        s.var = 0;
    } else if (s.shareReward) {
        lib_.clock.startTimeHour(shareRewardSeconds() + 50);
        s.shareReward = false;
    } else {
        lib_.clock.startTimeHour(kPlainContinue);
    }
}

// The frame counts "Reset Game", stops the music and goes through the replay hop.
void MunchoraRound::rebootScene() {
    // The board is shared by all rounds, so its objects are dropped before the base class moves on
    // to the replay.
    lib_.board.clean();
    RoundScene::rebootScene();
}

void MunchoraRound::endRoundForResume() { lib_.clock.endGameTimeHour(); }

// Undoes what would otherwise leak into the next round through the shared libraries: a running
// clock, board objects, the tap count and the audit lists. The score counter is left alone on
// purpose, because the next round's first board reads it. Cleaning a board that rebootScene has
// already emptied does nothing more.
void MunchoraRound::onDestroy() {
    SharedState& s = app().state();
    lib_.clock.stop();
    emptyScoreAuditLists(s);
    lib_.board.clean();
    lib_.board.setNumOfTap(0);
}

} // namespace plinkora::munchora
