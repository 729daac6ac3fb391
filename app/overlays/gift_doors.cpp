// The gift doors.
#include "app/overlays/gift_doors.hpp"

#include "app/core/app.hpp"
#include "app/ui/home_host.hpp"
#include "app/ui/picture_button.hpp"

#include "engine/log.hpp"
#include "engine/platform/ads.hpp"

#include <cmath>

namespace plinkora {

namespace {

// Built-in pictures in the game's folder.
constexpr const char* kFolder = "/overlay/6_show_gift/";
const std::string kBoard = std::string(kFolder) + "fondo@2x.png";
const std::string kDoor = std::string(kFolder) + "regalo@2x.png";
const std::string kLife = std::string(kFolder) + "1_vida.png";
const std::string kVideoNormal = std::string(kFolder) + "btn_video_normal@2x.png";
const std::string kVideoPressed = std::string(kFolder) + "btn_video_pressed@2x.png";
const std::string kBackNormal = "/overlay/2_iap_home/back_button_normal@2x.png";
const std::string kBackPressed = "/overlay/2_iap_home/back_button_pressed@2x.png";

// Downloaded pictures: the key and `campaignID`; the video button's the key and the record's id.
constexpr const char* kBoardKey = "door_back_";
// The doors' ids, left to right.
constexpr std::array<const char*, 3> kDoorIds{"uno", "dos", "tres"};
constexpr const char* kDoorKey = "doors_img_";
constexpr std::array<const char*, 3> kPrizeKeys{"first_gift_", "second_gift_", "third_gift_"};
constexpr const char* kVideoKey = "video_button_";
constexpr const char* kVideoPressedKey = "video_button_press_";

// Layout (content units): the board centred a little above the middle, the doors on its
// pads at a quarter, a half and three quarters of the width, the video button under it.
constexpr float kBoardW = 300, kBoardH = 250, kBoardLift = 30;
constexpr float kDoorW = 72, kDoorH = 92, kDoorsBelowBoardCentre = 29;
constexpr float kPrizeSize = 56;
constexpr float kVideoW = 210, kVideoH = 54, kVideoGap = 44;
constexpr float kBackSize = 40, kBackX = 30, kBackY = 30;

// The video button while it cannot be used: dimmed, still covering the home beneath.
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1}, kFullColour{1, 1, 1, 1};

int wholeLives(const std::optional<double>& prize) { return prize ? static_cast<int>(std::lround(*prize)) : 0; }

} // namespace

void GiftDoorsOverlay::onShowWill() {
    const SharedState& s = app_.state();
    pickNumber_ = 1;
    varPremio_ = 0;
    listening_ = false;
    videoWatched_ = false;
    video_.reset();
    for (std::size_t i = 0; i < doors_.size(); ++i) {
        Door& d = doors_[i];
        d.id = kDoorIds[i];
        d.takesPick = true;
        d.picked = false;
        d.door.reset();
        d.prize.reset();
    }
    pickPictures_ = {};
    record_.reset();
    const std::size_t at = static_cast<std::size_t>(s.positionTable.value_or(0));
    if (at >= 1 && at <= s.campaign.size()) record_ = s.campaign[at - 1];
    videoState_ = Video::unset;
    if (record_ && record_->doors_isVideo) videoState_ = *record_->doors_isVideo == false ? Video::off : Video::on;
}

void GiftDoorsOverlay::buildView() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const float boardY = H / 2 - kBoardLift;
    doorsY_ = boardY + kDoorsBelowBoardCentre;
    const bool brand = brandLook();

    // The video service, set up here only while the store has not been (as the doors always
    // did); the offer hears its own ads' events and the cache while it is up.
    adOffer_ = app_.videoAds().attach(showing(), [this](const engine::AdEvent& ev) { onAdEvent(ev); });
    if (!s.isStore) app_.videoAds().setUp();

    fullScreenRect({0, 0, 0, 1}, 0.8f)->setName("gift_veil");
    if (auto board = picture(brand, kBoardKey, kBoard, kBoardW, kBoardH, W / 2, boardY)) board->setName("door_back");

    if (videoState_ == Video::on) {
        const std::string id = record_ && record_->id ? *record_->id : std::string();
        PictureButtonSpec v{"video_button",
                            brand && !id.empty() ? kVideoKey + id : std::string(),
                            brand && !id.empty() ? kVideoPressedKey + id : std::string(),
                            builtIn(kVideoNormal),
                            builtIn(kVideoPressed),
                            kVideoW,
                            kVideoH,
                            [this](engine::Button&, const engine::TouchEvent&) { pressVideo(); }};
        video_ = addPictureButton(e, &view(), std::move(v), W / 2, boardY + kBoardH / 2 + kVideoGap);
        setVideoUsable(false);
    }

    const std::array<float, 3> xs{W / 4, W / 2, W * 3 / 4};
    for (std::size_t i = 0; i < doors_.size(); ++i) {
        doors_[i].x = xs[i];
        doors_[i].prize = picture(brand, kPrizeKeys[i], kLife, kPrizeSize, kPrizeSize, xs[i], doorsY_);
        if (doors_[i].prize) doors_[i].prize->setName(std::string("prize_") + doors_[i].id);
    }
    for (std::size_t k = 0; k < pickPictures_.size(); ++k) {
        pickPictures_[k] = picture(brand, kPrizeKeys[k], kLife, kPrizeSize, kPrizeSize, W / 2, doorsY_);
        if (pickPictures_[k]) {
            pickPictures_[k]->setName(k == 0 ? "first_pick" : "second_pick");
            pickPictures_[k]->setVisible(false);
        }
    }
    for (Door& d : doors_) {
        d.door = picture(brand, kDoorKey, kDoor, kDoorW, kDoorH, d.x, doorsY_);
        if (d.door) d.door->setName(d.id);
    }

    PictureButtonSpec back{
        "back_button",
        {},
        {},
        builtIn(kBackNormal),
        builtIn(kBackPressed),
        kBackSize,
        kBackSize,
        [this](engine::Button&, const engine::TouchEvent&) { closeSelf("fade", gift_timing::closeFade); }};
    addPictureButton(e, &view(), std::move(back), kBackX, kBackY);

    if (!record_) {
        // Nothing to grant: the home does not open the doors then, and they do not stay.
        engine::logLine(id() + ": the campaign has no gift record; closed");
        e.timers().schedule(
            0, [this] { closeSelf(); }, showing());
        return;
    }
    playGiftSound();
    e.timers().schedule(
        gift_timing::revealDelay, [this] { reveal(); }, showing());
}

void GiftDoorsOverlay::playGiftSound() {
    if (!app_.sounds().isMusicOn()) return;
    engine::Audio& audio = app_.audio();
    engine::PlayOptions o;
    o.channel = kGiftSoundChannel;
    audio.play(audio.loadSound(kGiftSound), o);
    // At most this long; closing the doors stops it sooner.
    app_.engine().timers().schedule(
        gift_timing::soundLimit, [&audio] { audio.stop(kGiftSoundChannel); }, showing());
}

void GiftDoorsOverlay::reveal() {
    engine::Transitions& t = app_.engine().transitions();
    for (Door& d : doors_) {
        if (!d.door) continue;
        const bool left = &d == &doors_.front();
        engine::TransitionParams out;
        out.time = gift_timing::doorsFade;
        out.alpha = 0;
        out.onComplete = [this, &d, left](engine::DisplayObject&) {
            engine::TransitionParams in;
            in.time = gift_timing::doorsFade;
            in.delay = gift_timing::doorsPause;
            in.alpha = 1;
            if (left) in.onComplete = [this](engine::DisplayObject&) { shuffle(); };
            app_.engine().transitions().to(d.door, in, showing());
        };
        t.to(d.door, out, showing());
    }
    // Without a left door to carry the choreography, the doors listen when it would have ended.
    if (!doors_.front().door)
        app_.engine().timers().schedule(
            2 * gift_timing::doorsFade + gift_timing::doorsPause + 2 * gift_timing::slide + gift_timing::slidePause,
            [this] { listen(); }, showing());
}

void GiftDoorsOverlay::shuffle() {
    for (Door& d : doors_)
        if (d.prize) d.prize->setVisible(false);
    engine::Transitions& t = app_.engine().transitions();
    const float centre = doors_[1].x;
    for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        Door& d = doors_[i];
        if (!d.door) continue;
        engine::TransitionParams in;
        in.time = gift_timing::slide;
        in.x = centre;
        in.easing = engine::Easing::inOutQuad;
        in.onComplete = [this, &d, i](engine::DisplayObject&) {
            engine::TransitionParams back;
            back.time = gift_timing::slide;
            back.delay = gift_timing::slidePause;
            back.x = d.x;
            back.easing = engine::Easing::inOutQuad;
            if (i == 0) back.onComplete = [this](engine::DisplayObject&) { listen(); };
            app_.engine().transitions().to(d.door, back, showing());
        };
        t.to(d.door, in, showing());
    }
}

void GiftDoorsOverlay::listen() {
    if (listening_) return;
    listening_ = true;
    for (std::size_t i = 0; i < doors_.size(); ++i)
        if (doors_[i].door)
            doors_[i].door->addTouchListener([this, i](const engine::TouchEvent& ev) { return touchDoor(i, ev); },
                                             showing());
}

bool GiftDoorsOverlay::touchDoor(std::size_t door, const engine::TouchEvent& ev) {
    // Every touch on a door stops there; only one that ends on a door that takes a pick picks.
    if (ev.phase == engine::TouchPhase::ended && doors_[door].takesPick && isUp()) pick(door);
    return true;
}

void GiftDoorsOverlay::pick(std::size_t door) {
    SharedState& s = app_.state();
    ApiClient& api = app_.api();
    engine::ImagePtr shown;
    if (pickNumber_ == 1) {
        pickNumber_ = 2;
        varPremio_ = wholeLives(record_->primerPremio);
        if (videoState_ == Video::on) setVideoUsable(true);
        shown = pickPictures_[0];
    } else if (pickNumber_ == 2) {
        varPremio_ = wholeLives(record_->segundoPremio);
        pickNumber_ = 3;
        shown = pickPictures_[1];
    } else {
        return;
    }
    if (!record_) return;
    Door& d = doors_[door];
    if (shown) {
        shown->setX(d.x);
        shown->setY(doorsY_);
        shown->setVisible(true);
    }
    for (Door& other : doors_)
        other.takesPick = false;
    d.picked = true;

    api.lifes = varPremio_;
    s.isViewGifts = "false";
    const std::uint64_t serial = api.requestPOST(api::PLUS_LIFE);
    // The doors do not wait for the reply; their poller only takes back the flag of its own
    // request, whenever that comes and whether or not the doors are still up (a purchase's
    // reply is the purchase coordinator's).
    engine::Engine& e = app_.engine();
    auto listener = std::make_shared<engine::ListenerId>();
    *listener = e.addFrameListener(
        [&e, &api, serial, listener] {
            const std::optional<bool> outcome = api.outcomeOf(serial);
            if (!outcome) return;
            if (*outcome)
                api.isPlus = false;
            else
                api.isPlusFailed = false;
            e.removeFrameListener(*listener);
        },
        app_.scope());

    if (!d.door) return afterPick();
    engine::TransitionParams fade;
    fade.time = gift_timing::pickedFade;
    fade.alpha = 0;
    fade.onComplete = [this](engine::DisplayObject&) { afterPick(); };
    e.transitions().to(d.door, fade, showing());
}

void GiftDoorsOverlay::afterPick() {
    if ((videoState_ == Video::off && pickNumber_ == 2) || pickNumber_ == 3) closeSelf("fade", gift_timing::closeFade);
}

void GiftDoorsOverlay::setVideoUsable(bool usable) {
    if (!video_) return;
    video_->setEnabled(usable);
    video_->setFillTint(usable ? kFullColour : kGrey);
}

void GiftDoorsOverlay::pressVideo() {
    if (!isUp() || videoWatched_ || pickNumber_ != 2) return;
    VideoAdRouter& ads = app_.videoAds();
    if (ads.isAdAvailable()) {
        ads.show(adOffer_);
        app_.mixpanel().gameEvents("Ads Show");
    } else {
        // Nothing cached: ask for one; the player can press again.
        ads.setUp();
    }
}

void GiftDoorsOverlay::onAdEvent(const engine::AdEvent& ev) {
    // Only a view watched to the end counts here.
    if (ev.type != "adView" || !ev.isCompletedView || videoWatched_ || pickNumber_ != 2 || !isUp()) return;
    videoWatched_ = true;
    app_.mixpanel().gameEvents("Ads View");
    for (Door& d : doors_)
        d.takesPick = !d.picked;
    setVideoUsable(false);
}

void GiftDoorsOverlay::onHideDid() {
    if (auto* home = hostAs<HomeHost>()) home->update(app_.state().livesCampaign);
}

void GiftDoorsOverlay::destroy(const engine::SceneEvent&) {
    app_.audio().stop(kGiftSoundChannel);
    app_.state().isViewGifts = "";
    pickNumber_ = 1;
    for (Door& d : doors_) {
        if (d.door) d.door->removeSelf();
        d.door.reset();
    }
}

} // namespace plinkora
