// The round frame's rules as tables: what each game does at each handler, which
// end-of-round overlay a lost round gets, and what a round's removal puts back.
#pragma once

#include <optional>
#include <string_view>

namespace plinkora {

struct SharedState;

enum class GameKind { munchora, blipdash, orbizoom, practice };

// One row per game of the frame's handler table.
struct RoundRules {
    GameKind kind;
    const char* sceneId;
    const char* gameId;                   // "munchora", "blipdash", "orbizoom" (the practice round plays blipdash)
    bool recordsActualScene;              // all but the practice round
    bool initsAnalytics;                  // munchora initialises the analytics facade at create
    bool holdsResume;                     // `resume` marks the round live (all but orbizoom)
    bool swallowsBackKey;                 // all but orbizoom, which leaves the back key to the platform
    bool runsTutorialGate;                // the three online rounds (orbizoom not when it re-enters to continue)
    bool buildsSponsoredBackdrop;         // munchora and blipdash; orbizoom and practice draw their own
    bool codeOfferCountsForCampaignLives; // munchora's chooser also takes `isCodeButton`
    const char* resetCounter;             // counted by rebootScene; null: never restarted that way
};

const RoundRules& roundRules(GameKind kind);
// "munchora", "blipdash", "orbizoom" (the replay hop's `game`); the practice round has no id of its own.
std::optional<GameKind> gameKindOfId(std::string_view gameId);
// 1 munchora, 2 blipdash, 3 orbizoom.
std::optional<GameKind> gameKindOfIndex(int indexGame);
// The round the end-of-round overlays remove on give up: 1 munchora, 2 blipdash, any other orbizoom.
const char* roundIdOfIndexGame(std::optional<int> indexGame);

// The game-over chooser.
enum class EndOverlay { finalGameOver, countLife, shareAndBuy };
const char* endOverlayId(EndOverlay overlay);

struct ChooserFacts {
    bool isOut = false;
    bool isBrand = false;
    int lives = 0;
    int livesCampaign = 0;
    bool isPurchaseButton = false; // the current campaign's purchase offer
    bool isCodeButton = false;     // the current campaign's code offer
    bool isDoors = false;          // the shared doors flag
    bool buyCount = false;         // the three continues of this game are used
};
// What the chooser reads of the shared state record (the campaign record by `positionTable`).
ChooserFacts chooserFacts(const SharedState& state);
EndOverlay chooseEndOverlay(GameKind game, const ChooserFacts& facts);

// The per-game reset of a round's removal. `removedForContinue` is orbizoom's mark: its
// continue removes the round too, and only then does the reset keep the game's
// allowances; any other removal of an orbizoom round also puts back the allowances that
// limit one game (`buyCount`, `buyNum`, `adsCount`, `shareNum`, `shareCount`, and `resume`),
// so that the next game starts with all of its continues.
void applyRoundReset(SharedState& state, GameKind game, bool removedForContinue);

// The continue counter run by the use-a-life prompt and by a purchase's grant: the third
// continue by life or purchase in a game closes that way of continuing.
void advanceContinueCounter(int& buyNum, bool& buyCount);

} // namespace plinkora
