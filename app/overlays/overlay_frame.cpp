// The end-of-round overlay frame.
#include "app/overlays/overlay_frame.hpp"

#include "app/core/app.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/score_text.hpp"
#include "app/core/toast.hpp"
#include "app/games/round/round_rules.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/log.hpp"

namespace plinkora {

namespace {
// The veil at 0.7 while busy; it is only a picture: the overlays refuse repeated presses.
constexpr BusyVeil::Look kBusyLook{0.7f, false};
} // namespace

// The scope exists from construction, so showing() has something to refer to before the first
// show.
EndOfRoundOverlay::EndOfRoundOverlay(App& app)
    : AppScene(app, RecordsScene::never), showing_(std::make_unique<engine::Scope>()) {}

EndOfRoundOverlay::~EndOfRoundOverlay() = default;

// Acts only on the "will" phase. State is reset before the subclass hooks, because buildView may
// add a veil and tie listeners or timers to the new scope. onShowWill comes first, since it
// prepares what buildView reads.
void EndOfRoundOverlay::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    // Every showing starts afresh: outcome, busy flags, waits and what they own.
    waiter_.cancel();
    showing_ = std::make_unique<engine::Scope>();
    closeOutcome_.clear();
    sendUnderWay_ = false;
    closing_ = false;
    // Stays null unless buildView calls addBusyVeil(), which is why the send checks it before use.
    veil_.reset();
    onShowWill();
    buildView();
}

// The "did" phase only calls onHideDid. In the "will" phase the subclass hook runs while the wait
// and the scope are still alive; both are ended before the outcome opens or unloads other scenes.
void EndOfRoundOverlay::hide(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) {
        onHideDid();
        return;
    }
    // Also set here for a hide that did not start in closeSelf().
    closing_ = true;
    onHideWill();
    // What this showing started ends here; a reply that comes later is still the client's.
    waiter_.cancel();
    showing_->end();
    actOnCloseOutcome();
}

// An empty outcome, as after a plain closeSelf(), does nothing more.
void EndOfRoundOverlay::actOnCloseOutcome() {
    if (closeOutcome_ == outcome::returnGame) {
        openResumeCountdown();
    } else if (closeOutcome_ == outcome::reboot) {
        if (RoundHost* r = round()) r->rebootScene();
    } else if (closeOutcome_ == outcome::exit) {
        // Its destroy runs the per-game reset before the campaign home is shown again.
        manager().unloadScene(roundIdOfIndexGame(app_.state().indexGame));
    }
}

void EndOfRoundOverlay::waitFor(std::function<bool()> holds, std::function<void()> then) {
    waiter_.wait(std::move(holds), std::move(then));
}

void EndOfRoundOverlay::cancelWait() { waiter_.cancel(); }

void EndOfRoundOverlay::addBusyVeil() { veil_ = std::make_unique<BusyVeil>(app_.engine(), view(), scope(), kBusyLook); }

// Returns false, with nothing changed, if a send is already running. True means only that one has
// started. onFailed runs on a lost send alone; otherwise the overlay goes on to finishSent().
bool EndOfRoundOverlay::finishGameSend(FinishSend spec, std::function<void()> onFailed) {
    if (sendUnderWay_) return false;
    sendUnderWay_ = true;
    if (veil_) veil_->show();
    ApiClient& api = app_.api();
    // The serial ties the outcome to this request. Both the flag and the serial must agree below,
    // so the result of another send is not taken for this one.
    const std::uint64_t serial = api.requestPOST(api::SEND_SCORE);
    // Counted before the game event is sent, so it travels in it.
    Mixpanel& mixpanel = app_.mixpanel();
    mixpanel.gameEvents(spec.counter);
    mixpanel.addToScore(scoreText(app_.state().userData.score));
    mixpanel.sendGameEvents();
    newToast(app_.engine(), app_.scope(), kSendingScore, spec.toastMs);

    // Copied out because spec is gone by the time the callback runs.
    const EndButton button = spec.button;
    const bool reloads = spec.reloadsCampaignLoader;
    auto early = std::move(spec.endsWithoutReply);
    auto sent = [&api, serial] { return api.isScoreSend && api.settled(api::SEND_SCORE, serial); };
    auto lost = [&api, serial] { return api.isScoreSendFailed && api.failed(api::SEND_SCORE, serial); };
    // The early end only wakes the wait. The callback tests the reply first, so a failure known by
    // then still keeps the overlay open, even for an offline give up.
    waitFor([sent, lost, early] { return sent() || lost() || (early && early()); },
            [this, &api, sent, lost, button, reloads, onFailed = std::move(onFailed)] {
                if (sent()) {
                    // Taken back so that a later send does not find an old result.
                    api.isScoreSend = false;
                } else if (lost()) {
                    api.isScoreSendFailed = false;
                    // Cleared only on failure, to allow another try. After a success it stays set
                    // until the next showing, which blocks a second send during the close.
                    sendUnderWay_ = false;
                    if (veil_) veil_->hide();
                    if (onFailed) onFailed();
                    return;
                }
                // Reached after a confirmed send or an early end; both leave the same way.
                finishSent(button, reloads);
            });
    return true;
}

void EndOfRoundOverlay::finishSent(EndButton button, bool reloadsCampaignLoader) {
    if (button == EndButton::playAgain) {
        // Must be set before closing, because hide() reads it to choose what follows.
        closeOutcome_ = outcome::reboot;
        closeSelf();
        return;
    }
    // Unloaded before leaveForCampaignLoader() changes to that scene. The isUp() test matches the
    // one there, so a closing overlay does not unload it for nothing.
    if (reloadsCampaignLoader && isUp()) manager().unloadScene(scene_id::loadingCamp);
    leaveForCampaignLoader();
}

// During a closing fade the manager may still name this overlay, so closing_ is tested too.
bool EndOfRoundOverlay::isUp() const { return !closing_ && manager().overlay() == this; }

void EndOfRoundOverlay::closeSelf(const std::string& effect, std::int64_t ms) {
    if (!isUp()) return;
    // Set before the manager is called, so a second press during the fade is refused.
    closing_ = true;
    manager().closeOverlay(effect, ms);
}

void EndOfRoundOverlay::leaveForCampaignLoader() {
    if (!isUp()) return;
    closeOutcome_ = outcome::exit;
    closing_ = true;
    engine::SceneManager& sm = manager();
    sm.unloadScene(id());
    // Until the campaign loader is built, the startup loader takes the player back.
    const bool loaderBuilt = sm.hasScene(scene_id::loadingCamp);
    if (!loaderBuilt) engine::logLine(id() + ": no campaign loader yet; giving up goes to the startup loader");
    sm.changeScene(loaderBuilt ? scene_id::loadingCamp : scene_id::loading);
}

void EndOfRoundOverlay::openResumeCountdown() {
    engine::SceneOptions o;
    o.effect = "fade";
    o.time = overlay_fade::resumeCountdown;
    o.params = {{"face", true}};
    o.isModal = true;
    manager().openOverlay(scene_id::resumeCountdown, std::move(o));
}

// A missing or unknown id becomes "munchora", so picture paths start from a known game's folder.
std::string EndOfRoundOverlay::gameId() const {
    const auto& g = app_.state().actualGame;
    return g && gameKindOfId(*g) ? *g : std::string("munchora");
}

// With "munchora" and "/overlay/1_menu/logo.png" this gives
// "images/munchora/overlay/1_menu/logo.png".
std::string EndOfRoundOverlay::builtIn(const std::string& path) const { return "images/" + gameId() + path; }

std::string EndOfRoundOverlay::downloaded(const std::string& key) const { return key + app_.state().campaignID; }

// An unset flag counts as no sponsor.
bool EndOfRoundOverlay::sponsored() const { return app_.state().isBrand.value_or(false); }

bool EndOfRoundOverlay::brandLook() const { return sponsored() && app_.state().isImage.value_or(false); }

// positionTable counts from 1: with three records, 1 gives list[0], 3 gives list[2], and 0 or 4
// gives null. The test for less than 1 is needed because 0 would pass the size test and index
// before the start. The pointer refers into the shared list, so it must not be kept across changes
// to that list.
const CampaignRecord* EndOfRoundOverlay::currentRecord() const {
    const SharedState& s = app_.state();
    const auto& list = s.json.campaign;
    if (!s.positionTable || *s.positionTable < 1 || static_cast<std::size_t>(*s.positionTable) > list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(*s.positionTable - 1)];
}

// May return null, so callers check before using it.
engine::ImagePtr EndOfRoundOverlay::picture(bool useDownloaded, const std::string& key, const std::string& builtInPath,
                                            float w, float h, float x, float y) {
    engine::ImagePtr p =
        addPicture(app_.engine(), &view(), useDownloaded ? downloaded(key) : std::string(), builtIn(builtInPath), w, h);
    if (p) {
        p->setX(x);
        p->setY(y);
    }
    return p;
}

engine::TextPtr EndOfRoundOverlay::caption(const std::string& text, const CaptionStyle& style, float x, float y) {
    return addCaption(app_.engine(), view(), text, style, x, y);
}

// The rectangle is placed by its centre, hence the halves: a 320 x 480 view puts it at 160, 240.
std::shared_ptr<engine::RectShape> EndOfRoundOverlay::fullScreenRect(engine::Color colour, float alpha) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    auto r = engine::addRect(&view(), W / 2, H / 2, W, H);
    r->setFill(colour);
    r->setAlpha(alpha);
    return r;
}

} // namespace plinkora
