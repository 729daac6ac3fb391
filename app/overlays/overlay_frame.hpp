// The end-of-round overlay frame: what every overlay over a lost round shares. An overlay
// derives from EndOfRoundOverlay, builds its view in buildView() (phase "will" of each
// showing) and acts through these pieces:
//
//   closeOutcome()      "returnGame", "reboot", "exit" or ""; reset at each showing and acted
//                       on in the hide's "will" phase: the resume countdown, the host's
//                       rebootScene, or the removal of the round of `indexGame`
//   showing()           the owner of this showing's timers, transitions, sprite listeners and
//                       waits: it ends at the hide, so nothing of a closed overlay runs on
//   waitFor()           a per-frame look at a condition, owned by the showing
//   addBusyVeil()       the busy veil and its spinner, topmost; it does not take touches
//   finishGameSend()    the score send before play again or give up, with the button's
//                       counter and toast; its failure gives the caller its buttons back
//   closeSelf()         closes this overlay only while it is the one up
//   advanceContinueCounter() (round_rules.hpp) is the continue counter
//
// The round beneath is reached only through RoundHost (round()).
#pragma once

#include "app/games/round/round_host.hpp"
#include "app/games/round/round_params.hpp"
#include "app/ui/app_scene.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/image.hpp"
#include "engine/text.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plinkora {

struct CampaignRecord;

namespace outcome {
inline constexpr const char* returnGame = "returnGame";
inline constexpr const char* reboot = "reboot";
inline constexpr const char* exit = "exit";
} // namespace outcome

// Fades of the overlays (ms).
namespace overlay_fade {
inline constexpr std::int64_t open = 600;            // every overlay a round opens
inline constexpr std::int64_t resumeCountdown = 400; // the hide of a "returnGame" opens it so
inline constexpr std::int64_t close = 500;           // a granted continue, the banner
} // namespace overlay_fade

inline constexpr const char* kSendingScore = "Mandando tu score...";
inline constexpr const char* kPlayAgain = "VOLVER A JUGAR";
inline constexpr const char* kGiveUp = "RENDIRME";

// The end buttons that send the score.
enum class EndButton { playAgain, giveUp };

struct FinishSend {
    EndButton button = EndButton::playAgain;
    std::string counter; // the button's analytics counter, sent in the same game event
    int toastMs = 1500;
    // Checked on every frame of the wait: true ends it at once without the reply (give up
    // while offline); the flag is then left as it is.
    std::function<bool()> endsWithoutReply;
    // Give up first unloads a campaign loader still loaded, so it is entered afresh.
    bool reloadsCampaignLoader = false;
};

class EndOfRoundOverlay : public AppScene {
  public:
    explicit EndOfRoundOverlay(App& app);
    ~EndOfRoundOverlay() override;

    const std::string& closeOutcome() const { return closeOutcome_; }

  protected:
    // ---- What an overlay gives ----
    // Phase "will" of each showing: the view, bottom to top (end with addBusyVeil()).
    virtual void buildView() = 0;
    // Before the view is built at each showing (its own fresh state).
    virtual void onShowWill() {}
    // The hide's "will" phase, before the outcome is acted on and the showing ends.
    virtual void onHideWill() {}
    // The hide's "did" phase (the campaign home's overlays ask their host to update here).
    virtual void onHideDid() {}

    // ---- The frame's pieces ----
    RoundHost* round() const { return hostAs<RoundHost>(); }
    void setCloseOutcome(std::string value) { closeOutcome_ = std::move(value); }
    engine::Scope& showing() { return *showing_; }
    // Replaces any wait of this showing; the first look comes on the next frame.
    void waitFor(std::function<bool()> holds, std::function<void()> then);
    void cancelWait();

    void addBusyVeil();
    BusyVeil* busyVeil() { return veil_.get(); }

    // The finish-game send. False, and nothing done, while one of this overlay is under way.
    // On the reply: play again records "reboot" and closes; give up records "exit", removes
    // this overlay and goes to the campaign loader. When the client publishes the send's
    // failure the veil goes and `onFailed` gives the buttons back (the score can be sent again).
    bool finishGameSend(FinishSend spec, std::function<void()> onFailed);
    bool sendUnderWay() const { return sendUnderWay_; }

    // Closes this overlay with the effect, but only while it is the one up.
    void closeSelf(const std::string& effect = {}, std::int64_t ms = 0);
    bool isUp() const;
    // Give up's end: "exit" recorded first (so the hide sees it), this overlay removed, then
    // the campaign loader, with no parameters and no transition.
    void leaveForCampaignLoader();
    // The resume countdown over the round (modal, fade 400, `face` = true).
    void openResumeCountdown();

    // ---- Looks ----
    // The game id whose built-in pictures are used (`actualGame`, munchora when unset).
    std::string gameId() const;
    // "images/" + the game id + `path` ("/overlay/1_menu/logo.png").
    std::string builtIn(const std::string& path) const;
    // `key` + `campaignID`: the campaign's downloaded picture of that element.
    std::string downloaded(const std::string& key) const;
    // isBrand and isImage: the campaign's pictures, texts and colours.
    bool brandLook() const;
    bool sponsored() const; // isBrand alone
    const CampaignRecord* currentRecord() const;
    // The picture drawn w x h centred on (x, y): the downloaded one when it is there (and
    // `useDownloaded`), else the built-in one; null only when both are missing.
    engine::ImagePtr picture(bool useDownloaded, const std::string& key, const std::string& builtInPath, float w,
                             float h, float x, float y);
    engine::TextPtr caption(const std::string& text, const CaptionStyle& style, float x, float y);
    // A full-screen rectangle of that colour and opacity.
    std::shared_ptr<engine::RectShape> fullScreenRect(engine::Color colour, float alpha);

  private:
    void show(const engine::SceneEvent& ev) final;
    void hide(const engine::SceneEvent& ev) final;
    void actOnCloseOutcome();
    void finishSent(EndButton button, bool reloadsCampaignLoader);

    std::string closeOutcome_;
    std::unique_ptr<engine::Scope> showing_;
    std::unique_ptr<BusyVeil> veil_;
    bool sendUnderWay_ = false;
    bool closing_ = false; // a close or removal of this showing has been asked for
};

} // namespace plinkora
