// Rewarded video: the shared event delivery, the desktop sandbox's video card and the fake.
#include "engine/platform/ads.hpp"

#include "sandbox_dialog.hpp"

namespace engine {

namespace {
// An adStart event with isError set stands for a video that never began; show and answerAd below
// send no adView or adEnd after it.
AdEvent adStart(bool isError) { return AdEvent{"adStart", isError, false}; }
AdEvent adView(bool completed) { return AdEvent{"adView", false, completed}; }
AdEvent adEnd() { return AdEvent{"adEnd", false, false}; }
std::string rewardIn(int seconds) { return "Reward in " + std::to_string(seconds) + " s"; }
} // namespace

BasicRewardedVideo::BasicRewardedVideo(Engine& engine) : pump_(engine) {}

void BasicRewardedVideo::init(const std::string& provider, const std::string& appId, const Scope& owner,
                              AdListener listener) {
    // Calling init again replaces the provider, the app id and the listener; events already queued
    // still go to the listener they were queued with.
    initialised_ = true;
    provider_ = provider;
    appId_ = appId;
    listener_ = owner.bind<const AdEvent&>(std::move(listener));
}

void BasicRewardedVideo::makeAdReady() {
    cached_ = true;
    emit(AdEvent{"cachedAdAvailable", false, false});
}

// Copies the current listener into the queued call, so the app hears of an event from the pump and
// not from inside the show or answerAd call that caused it.
void BasicRewardedVideo::emit(AdEvent event) {
    pump_.post([listener = listener_, event] {
        if (listener) listener(event);
    });
}

// ---- Desktop sandbox ----

DesktopRewardedVideo::DesktopRewardedVideo(Engine& engine, DesktopAdOptions options)
    : BasicRewardedVideo(engine), engine_(engine), options_(options) {
    // A length of 0 or less becomes 1, so the countdown has at least one tick and the Close button
    // can appear.
    if (options_.videoSeconds < 1) options_.videoSeconds = 1;
}

DesktopRewardedVideo::~DesktopRewardedVideo() {
    // The cache and countdown timers capture this and belong to scope_, so the scope ends before
    // the card is destroyed.
    scope_.end();
    card_.reset();
}

void DesktopRewardedVideo::init(const std::string& provider, const std::string& appId, const Scope& owner,
                                AdListener listener) {
    BasicRewardedVideo::init(provider, appId, owner, std::move(listener));
    // A repeated init while an ad is cached or on screen starts no timer; in the second case
    // answerAd schedules the next ad when the card closes.
    if (!cached_ && !card_) scheduleCache();
}

void DesktopRewardedVideo::scheduleCache() {
    // At most one cache timer runs at a time, however often init is called.
    if (engine_.timers().active(cacheTimer_)) return;
    cacheTimer_ = engine_.timers().schedule(
        options_.cacheDelayMs, [this] { makeAdReady(); }, scope_);
}

// A call while a video is on screen is ignored without an event; a call with no ad available is
// answered by an adStart error.
void DesktopRewardedVideo::show(const std::string&) {
    if (card_) return;
    if (!isAdAvailable()) {
        emit(adStart(true));
        return;
    }
    // Showing uses up the cached ad, and the next one is fetched only after this one is answered.
    cached_ = false;
    remaining_ = options_.videoSeconds;
    card_ = std::make_unique<detail::SandboxDialog>(
        engine_, detail::DialogSpec{"ad_video", "Video ad", rewardIn(remaining_), {{"Skip", "ad_skip_button", [this] {
                                                                                        answerAd(Answer::skip);
                                                                                    }}}});
    emit(adStart(false));
    countdown_ = engine_.timers().schedule(
        1000, [this] { tick(); }, scope_, options_.videoSeconds);
}

// With videoSeconds at 3 the card opens with 3, the ticks show 2 and then 1, and the third tick
// brings remaining_ to 0 and swaps Skip for Close.
void DesktopRewardedVideo::tick() {
    if (!card_) return;
    if (--remaining_ > 0) {
        card_->setMessage(rewardIn(remaining_));
        return;
    }
    card_->setMessage("Reward earned");
    card_->setButtons({{"Close", "ad_close_button", [this] { answerAd(Answer::complete); }}});
}

bool DesktopRewardedVideo::answerAd(Answer answer) {
    if (!card_) return false;
    // The countdown stops first, so no tick is left over to count down a later video's remaining_.
    engine_.timers().cancel(countdown_);
    card_.reset();
    emit(adView(answer == Answer::complete));
    emit(adEnd());
    scheduleCache();
    return true;
}

// ---- Fake ----

void FakeRewardedVideo::init(const std::string& provider, const std::string& appId, const Scope& owner,
                             AdListener listener) {
    inits_.push_back({provider, appId});
    BasicRewardedVideo::init(provider, appId, owner, std::move(listener));
}

void FakeRewardedVideo::show(const std::string& kind) {
    // Every call is recorded, including those that are refused or come while a video is showing.
    shows_.push_back(kind);
    if (showing_) return;
    if (!isAdAvailable()) {
        emit(adStart(true));
        return;
    }
    cached_ = false;
    // No adStart is sent yet: whether the start succeeds is decided by the answer passed to
    // answerAd.
    showing_ = true;
}

bool FakeRewardedVideo::answerAd(Answer answer) {
    if (!showing_) return false;
    showing_ = false;
    // An error answer yields a single failed adStart, while complete and skip both yield adStart,
    // adView and adEnd in that order.
    if (answer == Answer::error) {
        emit(adStart(true));
        return true;
    }
    emit(adStart(false));
    emit(adView(answer == Answer::complete));
    emit(adEnd());
    return true;
}

} // namespace engine
