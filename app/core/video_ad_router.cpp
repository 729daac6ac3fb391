// The rewarded video service's set-up and the routing of its events.
#include "app/core/video_ad_router.hpp"

#include "app/core/platform_names.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"

#include "engine/log.hpp"

namespace plinkora {

std::string VideoAdRouter::appId() const {
    if (isAndroid(d_.platform)) return d_.settings.ads.androidAppId;
    if (isIos(d_.platform)) return d_.settings.ads.iosAppId;
    return {};
}

int VideoAdRouter::attach(const engine::Scope& owner, engine::AdListener handler) {
    std::erase_if(offers_, [](const Offer& o) { return !o.owner.alive(); });
    offers_.push_back({++lastId_, owner.token(), std::move(handler)});
    return lastId_;
}

bool VideoAdRouter::setUpOnce() {
    if (d_.state.isAds) return false;
    d_.state.isAds = true;
    setUp();
    return true;
}

void VideoAdRouter::setUp() {
    d_.ads.init(kAdProvider, appId(), scope_, [this](const engine::AdEvent& ev) { route(ev); });
}

void VideoAdRouter::show(int offer) {
    shower_ = offer;
    d_.ads.show(kAdKind);
}

const VideoAdRouter::Offer* VideoAdRouter::liveOffer(std::optional<int> id) const {
    for (auto it = offers_.rbegin(); it != offers_.rend(); ++it)
        if (it->owner.alive() && (!id || it->id == *id)) return &*it;
    return nullptr;
}

void VideoAdRouter::route(const engine::AdEvent& ev) {
    // A shown ad's events belong to the offer that showed it, even when another came up since.
    const Offer* to = ev.type == "cachedAdAvailable" ? liveOffer(std::nullopt) : shower_ ? liveOffer(shower_) : nullptr;
    if (!to) {
        engine::logLine("[Ads]-----> " + ev.type + " with no offer up: dropped");
        return;
    }
    const engine::AdListener handler = to->handler; // the offer may close while it runs
    handler(ev);
}

} // namespace plinkora
