// The startup loader and its five-step entry sequence.
#include "app/screens/entry/loading_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/facebook_link.hpp"
#include "app/core/platform_names.hpp"
#include "app/core/plop.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/json_util.hpp"
#include "engine/log.hpp"

namespace plinkora {

namespace {
// The captions come from the style tables (`legend`, entry 0); the one text of its own is
// the analytics event of a failed probe.
constexpr const char* kNoConnectionEvent = "ERROR CONNECTED LOADING";
// Pictures.
constexpr const char* kSplash = "images/plinkora/scene/1_loading/splash.png";
constexpr const char* kStepPictures[4] = {
    "images/plinkora/scene/1_loading/1.png", "images/plinkora/scene/1_loading/2.png",
    "images/plinkora/scene/1_loading/3.png", "images/plinkora/scene/1_loading/4.png"};
} // namespace

// Caption numbers count from 1 while the array counts from 0, so captionText(1) reads load[0] and
// captionText(5) reads load[4]. A missing legend entry or a number outside 1 to 5 yields the empty
// string; it is static so that the returned reference stays valid after the call.
const std::string& LoadingScene::captionText(int n) const {
    static const std::string none;
    const LegendEntry* legend = app_.state().legend.at(0);
    if (!legend || n < 1 || n > 5) return none;
    return legend->load[static_cast<std::size_t>(n - 1)];
}

void LoadingScene::create(const engine::SceneEvent&) {
    SharedState& s = app_.state();
    applyJsonDataDefaults(s);
    applyUserDataDefaults(s, app_.system().deviceId());
    // Has to come before onProbe, which sends an analytics event when the probe fails.
    app_.mixpanel().init();
}

std::vector<engine::PictureRef> LoadingScene::pictures(App&) {
    std::vector<engine::PictureRef> out{{kSplash}, {std::string(plop::kPlinkoraSheet)}};
    for (const char* p : kStepPictures)
        out.push_back({p});
    return out;
}

void LoadingScene::show(const engine::SceneEvent& ev) {
    // show runs once per phase. Building in the will phase alone keeps the loader, the probe and
    // the listener from being set up twice.
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();

    if (auto splash = e.addImage(&view(), kSplash, e.viewWidth(), e.viewHeight()))
        splash->setPosition(e.viewWidth() / 2, e.viewHeight() / 2);
    StepLoaderLook look;
    for (int k = 0; k < 4; ++k)
        look.pictures[static_cast<std::size_t>(k)] = {kStepPictures[k], engine::ImageBase::resource};
    // The picture number passed to showStep falls as the sequence advances (3, 2, 2, 1) while the
    // caption number rises (2, 3, 3, 4).
    look.firstVisible = 4;
    look.caption = captionText(1);
    look.appVersion = app_.KEY().APP_VERSION;
    // Must exist before the probe starts: an online answer runs accountCheck, which uses steps_
    // without a null check.
    steps_ = std::make_unique<StepLoader>(e, view(), look);

    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { onProbe(online); });

    // The platform is tested once and captured by value. On Android the listener answers true for
    // the release of the back key and false for other events; elsewhere it answers false
    // throughout.
    const bool android = isAndroid(app_.platformName());
    e.addPlatformListener([android](const engine::PlatformEvent& pe) { return android && isBackRelease(pe); }, scope());
}

void LoadingScene::destroy(const engine::SceneEvent&) {
    // The wait goes first, because its callbacks lead into steps that still use steps_.
    waiter_.cancel();
    steps_.reset();
}

void LoadingScene::onProbe(bool online) {
    if (online) {
        loadingProcess(1);
        return;
    }
    app_.mixpanel().trackEvent(kNoConnectionEvent);
    leaveScene(*this, scene_id::offline, changeWith("fade", 800, 1));
}

// There is no loop here: each step calls this again with the next number once its own condition is
// met, or leaves the scene. Numbers outside 1 to 5 do nothing.
void LoadingScene::loadingProcess(int step) {
    switch (step) {
    case 1: accountCheck(); break;
    case 2: profileCheck(); break;
    case 3: serverLogin(); break;
    case 4: campaignFetch(); break;
    case 5: finish(); break;
    default: break;
    }
}

// Without a stored userdata document the player goes to the login chooser. Otherwise one wait
// serves both account kinds, and isFacebook means "account ready" for either of them.
void LoadingScene::accountCheck() {
    steps_->showStep(3, captionText(2));
    FileStore& files = app_.files();
    if (!files.doesFileExist(std::string(doc::userdata) + ".txt")) {
        leaveScene(*this, scene_id::login, changeWith("fromRight", 800, 2));
        return;
    }
    SharedState& s = app_.state();
    const auto id = files.openData("id", doc::userdata);
    // A missing id passes a null pointer to the reader; only the exact text "1" counts as an
    // e-mail account.
    const bool emailAccount = engine::readScalarText(id ? &*id : nullptr) == "1";
    FacebookLink& fb = facebook();
    // Both flags are cleared before the wait, or a value left from an earlier log-in would end it
    // at once.
    s.isFacebook = false;
    fb.isFacebookFailed = false;
    waiter_.wait([&s, &fb] { return s.isFacebook || fb.isFacebookFailed; },
                 [this, &s, &fb] {
                     // Success is tested first, so it wins should both flags be set.
                     if (s.isFacebook) {
                         loadingProcess(2);
                         return;
                     }
                     // A renewed log-in that ended without an account: the player chooses again.
                     fb.isFacebookFailed = false;
                     leaveScene(*this, scene_id::login, changeWith("fromRight", 800, 2));
                 });
    // An e-mail account needs no Facebook session: setting the flag here fulfils the wait above,
    // which then moves on to step 2.
    if (emailAccount) {
        s.isFacebook = true;
    } else if (fb.checkFacebookDays()) {
        fb.loginUser();
    }
}

void LoadingScene::profileCheck() {
    steps_->showStep(2, captionText(3));
    if (!app_.files().doesFileExist(std::string(doc::userdata_2) + ".txt")) {
        leaveScene(*this, scene_id::dataLogin, changeWith("fromRight", 800, 2));
        return;
    }
    // Nothing to wait for here, so step 3 follows directly. It asks for the same picture and
    // caption, so the display does not move on between the two.
    loadingProcess(3);
}

void LoadingScene::serverLogin() {
    steps_->showStep(2, captionText(3));
    ApiClient& api = app_.api();
    // Cleared before the request goes out, so that only the answer to this LOGIN can end the wait.
    api.isLogin = false;
    api.isLoginFailed = false;
    waiter_.wait([&api] { return api.isLogin || api.isLoginFailed; },
                 [this, &api] {
                     if (api.isLogin) {
                         loadingProcess(4);
                         return;
                     }
                     // The toast has said what happened; the retry there re-enters the loader.
                     api.isLoginFailed = false;
                     leaveScene(*this, scene_id::offline, changeWith("fade", 800, 1));
                 });
    api.requestPOST(api::LOGIN);
}

void LoadingScene::campaignFetch() {
    steps_->showStep(1, captionText(4));
    ApiClient& api = app_.api();
    SharedState& s = app_.state();
    // The optional has three states: empty means no answer yet, false leads straight to the
    // finish, and true means the list pictures are loaded first.
    api.isCampaignActive.reset();
    waiter_.wait([&api] { return api.isCampaignActive.has_value(); },
                 [this, &api, &s] {
                     if (!*api.isCampaignActive) {
                         loadingProcess(5);
                         return;
                     }
                     // Lowered before the second wait and before the download begins; otherwise a
                     // flag raised by an earlier download would finish the step without the
                     // pictures.
                     s.isDownloadImages = false;
                     // The same waiter is used again from inside its own callback, so the download
                     // wait follows the campaign wait instead of running beside it.
                     waiter_.wait([&s] { return s.isDownloadImages; }, [this] { loadingProcess(5); });
                     app_.downloader().loadImages(listImageMap(s.json), "");
                 });
    api.requestGET(api::GET_CAMPAIGN);
}

void LoadingScene::finish() {
    // The scene change hangs on the callback, so home opens when showFinish reports back and not
    // right after this call.
    steps_->showFinish(captionText(5), scope(), [this] { animationSprite(); });
}

void LoadingScene::animationSprite() {
    ApiClient& api = app_.api();
    SharedState& s = app_.state();
    // These flags are shared with other screens. They are put back before leaving, so that a later
    // wait on them does not see the results of this run.
    api.isCampaignActive.reset();
    s.isDownloadImages = false;
    s.isFacebook = false;
    api.isLogin = false;
    leaveScene(*this, scene_id::home, changeWith("fromRight", 900, 1));
}

} // namespace plinkora
