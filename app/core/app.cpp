// Builds the App's services in dependency order and wires what they ask of each other.
#include "app/core/app.hpp"

#include "app/core/scene_ids.hpp"
#include "app/core/toast.hpp"

#include "engine/log.hpp"
#include "engine/timers.hpp"

#include <utility>

namespace plinkora {

namespace {

// Constructs the application's services and connects them through references and callbacks. The
// order of construction is a rule: the constructor makes the engine, files and system information
// first, then network, sound and analytics, then the platform services, the API client and the
// social services that use them, and the scene manager last. After that, frame hooks drive the
// traffic: downloads step, HTTP and probes are polled in the network phase, and HTTP advances
// again in the render phase. The destructor removes the scenes before it ends the scope that the
// hooks and alerts were registered under.
engine::HttpLimits requestLimits(const HttpSettings& h) {
    engine::HttpLimits l;
    l.connectTimeoutMs = h.connectTimeoutMs;
    l.totalTimeoutMs = h.totalTimeoutMs;
    l.maxRedirects = h.maxRedirects;
    l.maxReplyBytes = h.maxReplyBytes;
    return l;
}

} // namespace

// The same four packs appear under two sets of product ids, so "1_" and "1" are separate products
// that are both pack 1 at 0.99. The fake and the desktop store both get this list, which keeps
// their ids and prices alike.
std::vector<engine::Product> App::storeCatalogue() {
    return {
        {"1_", "pack 1", "0.99"}, {"2", "pack 2", "2.99"},  {"3", "pack 3", "4.99"},  {"4", "pack 4", "9.99"},
        {"1", "pack 1", "0.99"},  {"10", "pack 2", "2.99"}, {"20", "pack 3", "4.99"}, {"40", "pack 4", "9.99"},
    };
}

App::App(Settings settings, AppOptions options)
    : settings_(std::move(settings)), launchUrl_(std::move(options.launchUrl)) {
    // A reference into options, used until late in the constructor. The moves below take other
    // members of options and leave options.engine whole.
    const engine::EngineConfig& cfg = options.engine;
    engine_ = std::make_unique<engine::Engine>(cfg);
    systemUi_ = std::make_unique<engine::SystemUi>(*engine_);
    files_ = FileStore(engine::Folder(cfg.documentsDir, true), engine::Folder(cfg.resourceDir, false));
    // A run that died mid-write leaves its temporary files; nothing of this run has written yet.
    if (const std::size_t stray = engine::removeStrayTempFiles(files_.documents()))
        engine::logLine("[files] removed " + std::to_string(stray) + " stray temporary files");

    system_ = std::make_unique<engine::SystemInfo>(engine::Folder(cfg.documentsDir, true), options.appVersion,
                                                   options.androidVersionCode);
    // A platform given in the options wins. A missing or empty one falls back to the choice made
    // from the settings and the native name. This has to be settled before platformName() is
    // handed to the services below.
    system_->setPlatformName(options.platform && !options.platform->empty()
                                 ? *options.platform
                                 : effectivePlatform(settings_, system_->nativePlatformName()));
    system_->setScreen(cfg.screenW, cfg.screenH, engine::SystemInfo::displayDpi());
    // Written before the services that receive settings_ are built, so they find the running
    // version there from the start.
    settings_.KEY.APP_VERSION = system_->appVersion();

    // A transport supplied in the options replaces curl for everything that shares this Http
    // object, from API calls to picture downloads.
    http_ =
        std::make_unique<engine::Http>(options.transport ? std::move(options.transport) : engine::makeCurlTransport());
    engine::AudioOptions audio;
    audio.resourceDir = cfg.resourceDir;
    // A script, in the window too, times sounds on its virtual clock and vibrates nothing.
    audio.virtualOutput = cfg.headless || cfg.scripted;
    audio_ = std::make_unique<engine::Audio>(engine_->clock(), audio);
    haptics_ = std::make_unique<engine::Haptics>(!cfg.headless && !cfg.scripted);
    sounds_ = std::make_unique<Sounds>(*audio_, *haptics_);

    const engine::HttpLimits limits = requestLimits(settings_.http);
    mixpanelClient_ = std::make_unique<MixpanelClient>(MixpanelClient::Deps{
        *http_, tcpProbe_, files_, *system_, engine_->clock(), state_, settings_.analytics, limits, {}});
    mixpanel_ = std::make_unique<Mixpanel>(
        Mixpanel::Deps{*mixpanelClient_, state_, files_, settings_, *system_, engine_->clock()});

    makePlatformServices(options.fakePlatform);
    // push_ is created by makePlatformServices, so the notification that launched the app can only
    // be handed over after that call.
    if (options.launchNotification) push_->setLaunchNotification(*options.launchNotification);

    // The button pressed is passed on counted from 1; an alert taken away calls nothing.
    ui_.alert = [this](AlertSpec spec) {
        systemUi_->showAlert(
            std::move(spec.title), std::move(spec.text), std::move(spec.buttons),
            [done = std::move(spec.onButton)](const engine::AlertEvent& ev) {
                if (!ev.cancelled && done) done(ev.index);
            },
            scope_);
    };
    ui_.openUrl = [this](std::string url) { systemUi_->openUrl(url); };
    ui_.hideActivityIndicator = [this] { systemUi_->setActivityIndicator(false); };
    // The client gets forwarders rather than copies of ui_'s functions. Each call looks at ui_
    // again, so a hook replaced later takes effect and an empty one is skipped. Toasts do not pass
    // through ui_.
    UiHooks hooks;
    hooks.toast = [this](std::string text, int ms) { newToast(*engine_, scope_, std::move(text), ms); };
    hooks.alert = [this](AlertSpec spec) {
        if (ui_.alert) ui_.alert(std::move(spec));
    };
    // scenes_ is still null at this point and is set at the end of the constructor, so this hook
    // must not run before then.
    hooks.forcedLogout = [this] { forcedLogout(); };
    hooks.openUrl = [this](std::string url) {
        if (ui_.openUrl) ui_.openUrl(std::move(url));
    };
    hooks.trackPurchase = [this](std::string item, double amount) { native_->trackPurchase(item, amount); };
    hooks.hideActivityIndicator = [this] {
        if (ui_.hideActivityIndicator) ui_.hideActivityIndicator();
    };
    // Request times come from the engine's clock instead of the client's std::time fallback, so
    // signed timestamps follow the same clock as the rest of the app.
    api_ = std::make_unique<ApiClient>(
        ApiClient::Deps{state_,
                        files_,
                        settings_,
                        *http_,
                        system_->deviceId(),
                        platformName(),
                        std::move(hooks),
                        [this] { return static_cast<std::int64_t>(engine_->clock().wireSeconds()); },
                        {}});

    // Pictures get their own total time; the connect timeout, redirect limit and size cap stay
    // those of ordinary requests.
    engine::HttpLimits pictures = limits;
    pictures.totalTimeoutMs = settings_.http.downloadTimeoutMs;
    downloader_ = std::make_unique<ImageDownloader>(*http_, files_.documents(), state_, pictures);
    shareCooldown_ = std::make_unique<ShareCooldown>(engine_->timers(), state_, scope_);

    // Must follow api_ and the platform services, because it dereferences api_, facebook_, store_,
    // ads_ and webPopup_.
    makeSocialServices(limits);

    // Once per frame: the next picture of a batch, first, so that its transfer begins in
    // this frame's poll; then completions and probes.
    engine_->addFrameHook(
        engine::FramePhase::network,
        [this] {
            downloader_->step();
            http_->poll();
            tcpProbe_.poll();
        },
        scope_);
    // And at the frame's end: a connection that opened meanwhile sends its request now,
    // so that its reply can be read at the next frame's poll.
    engine_->addFrameHook(
        engine::FramePhase::render, [this] { http_->advance(); }, scope_);
    // Honest waits in the automation mode: app time keeps to real time while a reply is awaited.
    engine_->addRealTimeWait([this] { return http_->unanswered() > 0 || tcpProbe_.pending() > 0; }, scope_);
    audio_->hookInto(*engine_, scope_);

    scenes_ = std::make_unique<engine::SceneManager>(*engine_);
}

App::~App() {
    // Scenes go first, while the services they may use still exist. Ending the scope next retires
    // callbacks that captured `this` before the members they reach are destroyed.
    scenes_.reset();
    scope_.end();
}

void App::makePlatformServices(bool fake) {
    engine::Engine& e = *engine_;
    if (fake) {
        auto push = std::make_unique<engine::FakePush>(e);
        auto facebook = std::make_unique<engine::FakeFacebook>(e);
        auto store = std::make_unique<engine::FakeStore>(e, storeCatalogue());
        auto ads = std::make_unique<engine::FakeRewardedVideo>(e);
        auto popup = std::make_unique<engine::FakeWebPopup>(e);
        // Taken before the moves, which leave the local pointers null. Moving a unique_ptr does
        // not move its object, so these raw pointers stay valid while the members below own the
        // services.
        controls_ = {facebook.get(), store.get(), ads.get(), push.get(), popup.get()};
        push_ = std::move(push);
        facebook_ = std::move(facebook);
        store_ = std::move(store);
        ads_ = std::move(ads);
        webPopup_ = std::move(popup);
        native_ = std::make_unique<engine::FakeNativeFunction>();
        return;
    }
    auto push = std::make_unique<engine::DesktopPush>(e, files_.documents());
    engine::DesktopFacebookOptions fb;
    fb.graphUrl = settings_.facebookGraphUrl;
    fb.profileName = settings_.raw.value("FACEBOOK_SANDBOX_NAME", std::string("Ana López"));
    fb.limits = requestLimits(settings_.http);
    auto facebook = std::make_unique<engine::DesktopFacebook>(e, *http_, fb);
    auto store = std::make_unique<engine::DesktopStore>(e, storeCatalogue());
    auto ads = std::make_unique<engine::DesktopRewardedVideo>(e);
    engine::DesktopWebPopupOptions popupOptions;
    // The popup and Twitter both take the callback address from settings_.twitter, so the two
    // cannot disagree about it.
    popupOptions.callbackPrefix = settings_.twitter.callbackUrl;
    auto popup = std::make_unique<engine::DesktopWebPopup>(e, popupOptions);
    controls_ = {facebook.get(), store.get(), ads.get(), push.get(), popup.get()};
    push_ = std::move(push);
    facebook_ = std::move(facebook);
    store_ = std::move(store);
    ads_ = std::move(ads);
    webPopup_ = std::move(popup);
    native_ = std::make_unique<engine::DesktopNativeFunction>();
}

void App::makeSocialServices(const engine::HttpLimits& limits) {
    // Alerts go through the hook when they are raised, so a replaced hook takes them too.
    const auto alert = [this](AlertSpec spec) {
        if (ui_.alert) ui_.alert(std::move(spec));
    };
    // The date is read once, here, so the link receives the local date at start-up.
    facebookLink_ = std::make_unique<FacebookLink>(
        FacebookLink::Deps{state_, files_, settings_, *facebook_, *http_, engine_->clock().localDate(), alert});
    twitter_ = std::make_unique<Twitter>(
        Twitter::Deps{*http_,
                      files_,
                      *webPopup_,
                      settings_.twitter,
                      limits,
                      [this] { return static_cast<std::int64_t>(engine_->clock().wireSeconds()); },
                      {},
                      {}});
    // Showing the indicator goes straight to the system UI, while hiding goes through the ui_
    // hook. A replaced hook therefore sees only the hiding, and with no hook set the indicator is
    // not hidden from here.
    storePurchases_ = std::make_unique<StorePurchases>(
        StorePurchases::Deps{*store_, engine_->timers(), *api_, platformName(), alert, [this](bool shown) {
                                 if (shown)
                                     systemUi_->setActivityIndicator(true);
                                 else if (ui_.hideActivityIndicator)
                                     ui_.hideActivityIndicator();
                             }});
    // Holds a reference to storePurchases_, so it has to be built after it.
    purchases_ =
        std::make_unique<PurchaseCoordinator>(PurchaseCoordinator::Deps{*engine_, state_, *api_, *storePurchases_});
    videoAds_ = std::make_unique<VideoAdRouter>(VideoAdRouter::Deps{*ads_, state_, settings_, platformName()});
}

// A forced log-out leaves the screen it happened on and restarts through the trampoline.
void App::forcedLogout() {
    // An empty name means there is no current scene to unload; the change of scene happens either
    // way.
    if (!state_.actualScene.empty()) scenes_->unloadScene(state_.actualScene);
    scenes_->changeScene(scene_id::wildcard);
}

} // namespace plinkora
