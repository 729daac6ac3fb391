// The App: one per run, it owns the engine, the scene manager, the settings, the shared
// state record and every service, and hands them to scenes by reference. Nothing of it is
// global, so a test builds as many apps as it likes.
#pragma once

#include "app/core/analytics.hpp"
#include "app/core/api_client.hpp"
#include "app/core/facebook_link.hpp"
#include "app/core/file_store.hpp"
#include "app/core/image_downloader.hpp"
#include "app/core/munchora_entry_points.hpp"
#include "app/core/purchase_coordinator.hpp"
#include "app/core/settings.hpp"
#include "app/core/share_cooldown.hpp"
#include "app/core/shared_state.hpp"
#include "app/core/sounds.hpp"
#include "app/core/store_purchases.hpp"
#include "app/core/twitter_client.hpp"
#include "app/core/video_ad_router.hpp"

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/haptics.hpp"
#include "engine/http.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/automation_commands.hpp"
#include "engine/platform/facebook.hpp"
#include "engine/platform/native_functions.hpp"
#include "engine/platform/push.hpp"
#include "engine/platform/store.hpp"
#include "engine/platform/web_popup.hpp"
#include "engine/scenes.hpp"
#include "engine/scope.hpp"
#include "engine/system_info.hpp"
#include "engine/tcp_probe.hpp"
#include "engine/widgets/system_ui.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace plinkora {

// The version the platform reports for the installed app.
inline constexpr const char* kAppVersion = "1.0.0";
inline constexpr std::int64_t kAndroidVersionCode = 5;

struct AppOptions {
    engine::EngineConfig engine;                      // window or headless, screen, folders, seed
    std::optional<std::string> platform;              // the command line's name; wins over the setting
    std::optional<nlohmann::json> launchNotification; // the app was opened from it
    std::optional<std::string> launchUrl;             // the app was opened from it
    // Test seams: an in-process transport instead of curl, and recording fakes instead of
    // the desktop sandboxes of the platform services.
    std::unique_ptr<engine::Transport> transport;
    bool fakePlatform = false;
    std::string appVersion = kAppVersion;
    std::int64_t androidVersionCode = kAndroidVersionCode;
};

// What the services ask of the user interface, app-wide (a scene change does not take an
// alert away). Each defaults to the engine's native UI; a test may replace them.
struct AppUi {
    std::function<void(AlertSpec)> alert;
    std::function<void(std::string url)> openUrl;
    std::function<void()> hideActivityIndicator;
};

class App {
  public:
    App(Settings settings, AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // False when the display could not be started.
    bool ok() const { return engine_->ok(); }

    engine::Engine& engine() { return *engine_; }
    engine::SceneManager& scenes() { return *scenes_; }
    // App-wide registrations (the memory timer, the notification handler, toasts): a
    // scene change does not end them; the App's end does.
    engine::Scope& scope() { return scope_; }

    Settings& settings() { return settings_; }
    const KeyTable& KEY() const { return settings_.KEY; }
    SharedState& state() { return state_; }
    FileStore& files() { return files_; }
    engine::SystemInfo& system() { return *system_; }
    // The platform name the app runs as (the command line, else the setting, else SDL's).
    const std::string& platformName() const { return system_->platformName(); }

    engine::Http& http() { return *http_; }
    engine::TcpProbe& tcpProbe() { return tcpProbe_; }
    engine::Audio& audio() { return *audio_; }
    engine::Haptics& haptics() { return *haptics_; }
    Sounds& sounds() { return *sounds_; }
    MixpanelClient& mixpanelClient() { return *mixpanelClient_; }
    // The analytics facade every screen calls.
    Mixpanel& mixpanel() { return *mixpanel_; }
    ApiClient& api() { return *api_; }
    ImageDownloader& downloader() { return *downloader_; }
    // The share cooldown, app-wide: it counts on whichever scene is shown.
    ShareCooldown& shareCooldown() { return *shareCooldown_; }
    AppUi& ui() { return ui_; }
    // Alerts, the activity indicator, text-field focus, the system browser.
    engine::SystemUi& systemUi() { return *systemUi_; }

    engine::PushService& push() { return *push_; }
    engine::Facebook& facebook() { return *facebook_; }
    engine::Store& store() { return *store_; }
    engine::RewardedVideo& ads() { return *ads_; }
    engine::WebPopup& webPopup() { return *webPopup_; }
    engine::NativeFunction& nativeFunction() { return *native_; }
    // What the automation commands answer (sandbox or fake alike).
    engine::PlatformControls platformControls() const { return controls_; }

    // The app's side of the social log-in, sharing and purchases, over the services above.
    FacebookLink& facebookLink() { return *facebookLink_; }
    Twitter& twitter() { return *twitter_; }
    StorePurchases& storePurchases() { return *storePurchases_; }
    // Every pack bought, from whichever screen, becomes lives through it.
    PurchaseCoordinator& purchases() { return *purchases_; }
    // The rewarded video service's one handler, routing its events to the offer up.
    VideoAdRouter& videoAds() { return *videoAds_; }

    const std::optional<std::string>& launchUrl() const { return launchUrl_; }

    // endTime, gotoGameOver and onObjectTouch of the munchora round while one is up.
    MunchoraEntryPoints& munchoraEntryPoints() { return munchoraEntryPoints_; }

    // A library of a module above core that lives for the whole run (the munchora board, clock
    // and score counter keep their state from round to round): made from the App at its first
    // use, kept by the App and destroyed after the scenes, before the services it was made from.
    template <class T> T& appWide() {
        auto& slot = appWide_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<AppWideHolder<T>>(*this);
        return static_cast<AppWideHolder<T>&>(*slot).value;
    }

    // The store packs of both stores ("1_", "2", "3", "4" and "1", "10", "20", "40").
    static std::vector<engine::Product> storeCatalogue();

  private:
    void makePlatformServices(bool fake);
    void makeSocialServices(const engine::HttpLimits& limits);
    void forcedLogout();

    Settings settings_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Scope scope_;
    std::unique_ptr<engine::SystemUi> systemUi_;
    SharedState state_;
    FileStore files_;
    std::unique_ptr<engine::SystemInfo> system_;
    std::unique_ptr<engine::Http> http_;
    engine::TcpProbe tcpProbe_;
    std::unique_ptr<engine::Audio> audio_;
    std::unique_ptr<engine::Haptics> haptics_;
    std::unique_ptr<Sounds> sounds_;
    std::unique_ptr<MixpanelClient> mixpanelClient_;
    std::unique_ptr<Mixpanel> mixpanel_;
    AppUi ui_;
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<ImageDownloader> downloader_;
    std::unique_ptr<ShareCooldown> shareCooldown_;

    std::unique_ptr<engine::PushService> push_;
    std::unique_ptr<engine::Facebook> facebook_;
    std::unique_ptr<engine::Store> store_;
    std::unique_ptr<engine::RewardedVideo> ads_;
    std::unique_ptr<engine::WebPopup> webPopup_;
    std::unique_ptr<engine::NativeFunction> native_;
    engine::PlatformControls controls_;

    // After the platform services they call, so they are destroyed first.
    std::unique_ptr<FacebookLink> facebookLink_;
    std::unique_ptr<Twitter> twitter_;
    std::unique_ptr<StorePurchases> storePurchases_;
    std::unique_ptr<PurchaseCoordinator> purchases_;
    std::unique_ptr<VideoAdRouter> videoAds_;

    std::optional<std::string> launchUrl_;
    MunchoraEntryPoints munchoraEntryPoints_;
    struct AppWideBase {
        virtual ~AppWideBase() = default;
    };
    template <class T> struct AppWideHolder final : AppWideBase {
        explicit AppWideHolder(App& app) : value(app) {}
        T value;
    };
    std::map<std::type_index, std::unique_ptr<AppWideBase>> appWide_;
    // Last, so that scenes go first: their destroy handlers may still call the services.
    std::unique_ptr<engine::SceneManager> scenes_;
};

} // namespace plinkora
