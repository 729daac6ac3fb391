// The rewarded video offer's service side, shared by the offers that show videos (the
// second-chance overlay, the gift doors): the service is set up with one handler of its own,
// which hands each event on. The events of a shown ad go to the offer that showed it;
// "cachedAdAvailable" goes to the offer that is up; with none up they are dropped, so an
// event never reaches an offer that has closed.
#pragma once

#include "engine/platform/ads.hpp"
#include "engine/scope.hpp"

#include <optional>
#include <string>
#include <vector>

namespace plinkora {

struct SharedState;
struct Settings;

inline constexpr const char* kAdProvider = "vungle";
inline constexpr const char* kAdKind = "incentivized";

class VideoAdRouter {
  public:
    struct Deps {
        engine::RewardedVideo& ads;
        SharedState& state;
        const Settings& settings;
        std::string platform; // the platform name the app runs as
    };
    explicit VideoAdRouter(Deps deps) : d_(std::move(deps)) {}

    // The application id of the platform: Android's on Android, iOS's on iOS, none elsewhere
    // (the desktop sandbox takes none).
    std::string appId() const;

    // An offer comes up: until `owner` ends, "cachedAdAvailable" and the events of the ads it
    // shows reach `handler`. The offer that came up last is the one up. The id names it to show().
    int attach(const engine::Scope& owner, engine::AdListener handler);
    // Sets the service up once per run (`isAds`); true when this call did.
    bool setUpOnce();
    // Sets the service up (again), with the router's own handler.
    void setUp();
    bool isAdAvailable() const { return d_.ads.isAdAvailable(); }
    // Shows an ad for the offer `offer` (attach's id); its events go to that offer.
    void show(int offer);

  private:
    struct Offer {
        int id;
        engine::ScopeToken owner;
        engine::AdListener handler;
    };
    void route(const engine::AdEvent& ev);
    // The offer `id` while it is up; with no id, the offer that came up last and is still up.
    const Offer* liveOffer(std::optional<int> id) const;

    Deps d_;
    std::vector<Offer> offers_;
    int lastId_ = 0;
    std::optional<int> shower_; // the offer of the ad shown last
    engine::Scope scope_;       // the service's handler: app-wide
};

} // namespace plinkora
