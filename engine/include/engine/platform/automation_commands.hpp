// Automation commands that answer the platform services: facebook, store, ad, push and
// webpopup. Each answers the service it is given, sandbox or fake alike.
#pragma once

#include "engine/automation.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/facebook.hpp"
#include "engine/platform/push.hpp"
#include "engine/platform/store.hpp"
#include "engine/platform/web_popup.hpp"

namespace engine {

// The services the commands answer; any may be null (its commands then fail). They must
// outlive the registry's use.
struct PlatformControls {
    FacebookControl* facebook = nullptr;
    StoreControl* store = nullptr;
    AdControl* ads = nullptr;
    PushControl* push = nullptr;
    WebPopupControl* webPopup = nullptr;
};

// Registers:
//   facebook login | facebook cancel | facebook fail     end the pending log-in
//   facebook dialog success|cancel                       end the open feed dialog
//   store approve | store cancel | store fail            end the oldest pending purchase
//   ad ready                                             an ad is cached
//   ad complete | ad skip | ad error                     end the ad being shown
//   push token T                                         report T as the push token
//   webpopup goto URL | webpopup close                   the page goes to URL / the player closes it
// A command waits (frames of virtual time, up to the default time-out) for what it
// answers to be asked for; it fails when nothing is.
void registerPlatformCommands(CommandRegistry& registry, PlatformControls controls);

} // namespace engine
