// Rewarded video ads: set-up with a provider and an application id, whether an ad is
// cached, showing one, and the events "adStart", "cachedAdAvailable", "adView", "adEnd".
// A desktop sandbox plays a skippable card with a countdown; a fake lets tests answer.
#pragma once

#include "engine/platform/event_pump.hpp"
#include "engine/scope.hpp"
#include "engine/timers.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
namespace detail {
class SandboxDialog;
}

struct AdEvent {
    std::string type;             // "adStart", "cachedAdAvailable", "adView" or "adEnd"
    bool isError = false;         // adStart: the ad could not be played
    bool isCompletedView = false; // adView: watched to the end
};
using AdListener = std::function<void(const AdEvent&)>;

class RewardedVideo {
  public:
    virtual ~RewardedVideo() = default;
    // Sets the service up (again): provider ("vungle"), application id and the one event
    // listener, which replaces an earlier one.
    virtual void init(const std::string& provider, const std::string& appId, const Scope& owner,
                      AdListener listener) = 0;
    virtual bool isAdAvailable() const = 0;
    // Shows an ad of `kind` ("incentivized"). Without a cached ad: "adStart" with isError.
    virtual void show(const std::string& kind) = 0;
};

// How tests and the automation mode answer the service.
class AdControl {
  public:
    enum class Answer { complete, skip, error };
    virtual ~AdControl() = default;
    // An ad is cached now ("cachedAdAvailable").
    virtual void makeAdReady() = 0;
    virtual bool adShowing() const = 0;
    // Ends the ad being shown; false when none is.
    virtual bool answerAd(Answer answer) = 0;
};

// The events, the listener and the cached ad, shared by the sandbox and the fake.
class BasicRewardedVideo : public RewardedVideo, public AdControl {
  public:
    explicit BasicRewardedVideo(Engine& engine);
    void init(const std::string& provider, const std::string& appId, const Scope& owner, AdListener listener) override;
    bool isAdAvailable() const override { return initialised_ && cached_; }
    void makeAdReady() override;
    const std::string& provider() const { return provider_; }
    const std::string& appId() const { return appId_; }

  protected:
    void emit(AdEvent event);
    bool initialised_ = false;
    bool cached_ = false;

  private:
    detail::EventPump pump_;
    AdListener listener_;
    std::string provider_, appId_;
};

struct DesktopAdOptions {
    std::int64_t cacheDelayMs = 1000; // after set-up and after each ad, until the next is cached
    int videoSeconds = 5;             // length of the sandbox video
};

// The desktop sandbox: a card counting down the video's seconds with "Skip"; at zero it
// offers "Close", which completes the view.
class DesktopRewardedVideo final : public BasicRewardedVideo {
  public:
    DesktopRewardedVideo(Engine& engine, DesktopAdOptions options = {});
    ~DesktopRewardedVideo() override;
    void init(const std::string& provider, const std::string& appId, const Scope& owner, AdListener listener) override;
    void show(const std::string& kind) override;
    bool adShowing() const override { return card_ != nullptr; }
    // complete: as if watched to the end and closed; skip: the Skip button; error: the
    // video breaks off (a view that is not completed).
    bool answerAd(Answer answer) override;

  private:
    void scheduleCache();
    void tick();
    Engine& engine_;
    DesktopAdOptions options_;
    Scope scope_;
    TimerId cacheTimer_, countdown_;
    int remaining_ = 0;
    std::unique_ptr<detail::SandboxDialog> card_;
};

// Records set-ups and shows; an ad is cached by makeAdReady and ended by answerAd
// ("adStart" comes with the answer: with isError for `error`).
class FakeRewardedVideo final : public BasicRewardedVideo {
  public:
    struct InitCall {
        std::string provider, appId;
    };
    using BasicRewardedVideo::BasicRewardedVideo;
    void init(const std::string& provider, const std::string& appId, const Scope& owner, AdListener listener) override;
    void show(const std::string& kind) override;
    bool adShowing() const override { return showing_; }
    bool answerAd(Answer answer) override;

    const std::vector<InitCall>& inits() const { return inits_; }
    const std::vector<std::string>& shows() const { return shows_; }

  private:
    bool showing_ = false;
    std::vector<InitCall> inits_;
    std::vector<std::string> shows_;
};

} // namespace engine
