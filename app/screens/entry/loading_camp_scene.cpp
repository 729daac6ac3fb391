// The campaign loader and its phases.
#include "app/screens/entry/loading_camp_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/platform_names.hpp"
#include "app/core/plop.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/campaign_look.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/ui/picture_resolver.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/log.hpp"

namespace plinkora {
namespace {

// Phases as `isFinished` holds them; 5 is not a phase, only the plop's visual step.
constexpr int kPictures = 2, kUser = 3, kLeaderboard = 4, kFinish = 6, kDone = 0;

constexpr float kLogoSize = 0.7f; // of the content width, square
constexpr float kLogoY = 0.3f;    // of the content height: the upper third
constexpr int kLeaderboardLimit = 100;

} // namespace

// Captions count from 1, the lists from 0. The range test also protects the built-in game's load
// texts, which are indexed without a further check. A sponsored campaign may have fewer texts:
// with three of them, caption(4) is empty. A text that is present but unset is empty too. Without
// a chosen game the entry of kSkinMunchora is used.
std::string LoadingCampScene::caption(int n) const {
    const SharedState& s = app_.state();
    if (n < 1 || n > 5) return {};
    if (isSponsored(s)) {
        const CampaignRecord* r = currentRecord(s);
        if (!r || static_cast<std::size_t>(n) > r->loadingTxt.size()) return {};
        return r->loadingTxt[static_cast<std::size_t>(n) - 1].value_or("");
    }
    const LegendEntry* legend = s.legend.at(s.indexGame.value_or(kSkinMunchora));
    return legend ? legend->load[static_cast<std::size_t>(n) - 1] : std::string();
}

// buildView must come first: it creates steps_, which the frame listener and every phase use. The
// phases start only from the probe's answer, so nothing is fetched before the connection is known.
void LoadingCampScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    buildView();
    e.addFrameListener(
        [this] {
            // Step pictures count from 1 to 4, and one that is missing is skipped.
            for (int k = 1; k <= 4; ++k)
                if (const auto& p = steps_->picture(k)) p->setRotation(p->rotation() + kTurnPerFrame);
        },
        scope());
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) { onProbe(online); });
    const bool android = isAndroid(app_.platformName());
    // On Android the back key's release is consumed without effect, so the player cannot leave
    // halfway through the phases.
    e.addPlatformListener([android](const engine::PlatformEvent& pe) { return android && isBackRelease(pe); }, scope());
}

// The waiter goes first, because its callbacks run the next phase, which draws through steps_.
void LoadingCampScene::destroy(const engine::SceneEvent&) {
    waiter_.cancel();
    steps_.reset();
}

// Has to choose the pictures by the same conditions and names as buildView; if the two drift
// apart, the view asks for pictures that were not decoded beforehand. An empty first name means
// there is no campaign picture to look for, which leaves the built-in one.
std::vector<engine::PictureRef> LoadingCampScene::pictures(App& app) {
    const engine::Engine& e = app.engine();
    const SharedState& s = app.state();
    const std::string folder = gameFolder(s, "scene/1_loading");
    const bool sponsored = isSponsored(s);
    const bool ownPictures = sponsored && s.isImage.value_or(false);
    std::vector<engine::PictureRef> out{
        likelyPicture(e, sponsored ? campaignPicture(s, "UIGameLoadingBackground_") : "", folder + "splash.png"),
        {std::string(plop::kPlinkoraSheet)}};
    if (ownPictures) out.push_back(likelyPicture(e, campaignPicture(s, "UIGameLoadingLogo_"), ""));
    for (int k = 1; k <= 4; ++k) {
        const std::string own = ownPictures ? campaignPicture(s, "obj" + std::to_string(k) + "_") : "";
        out.push_back(likelyPicture(e, own, folder + std::to_string(k) + ".png"));
    }
    return out;
}

void LoadingCampScene::buildView() {
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    const std::string folder = gameFolder(s, "scene/1_loading");
    const bool sponsored = isSponsored(s);
    const bool ownPictures = sponsored && s.isImage.value_or(false);

    // A sponsored campaign's own background needs only the sponsorship, while the logo and the
    // step pictures also need isImage to be set.
    if (auto bg = addPicture(e, &view(), sponsored ? campaignPicture(s, "UIGameLoadingBackground_") : "",
                             folder + "splash.png", W, H))
        bg->setPosition(W / 2, H / 2);
    if (ownPictures) {
        // The logo has no built-in counterpart: a campaign without one shows none.
        const Picture logo = resolvePicture(e, campaignPicture(s, "UIGameLoadingLogo_"), "");
        // Only a picture found in the documents folder is the campaign's own; any other result
        // means there is no logo to show.
        if (logo.base == engine::ImageBase::documents) {
            if (auto img = e.addImage(&view(), logo.name, W * kLogoSize, W * kLogoSize, logo.base)) {
                img->setPosition(W / 2, H * kLogoY);
                img->setName("campaign_logo");
            }
        }
    }
    StepLoaderLook look;
    for (int k = 1; k <= 4; ++k) {
        const std::string builtIn = folder + std::to_string(k) + ".png";
        const std::string own = ownPictures ? campaignPicture(s, "obj" + std::to_string(k) + "_") : "";
        // Step k sits at index k - 1, so obj1_ or 1.png goes into slot 0.
        look.pictures[static_cast<std::size_t>(k) - 1] = resolvePicture(e, own, builtIn);
    }
    look.firstVisible = 0;
    look.caption = caption(1);
    look.appVersion = app_.KEY().APP_VERSION;
    steps_ = std::make_unique<StepLoader>(e, view(), look);
}

// Offline goes back to the startup loader. Online sets the first phase and starts the chain; the
// phase must be set before controlTotal, which reads it.
void LoadingCampScene::onProbe(bool online) {
    if (!online) {
        leaveScene(*this, scene_id::loading, changeWith("fade", 800, 1));
        return;
    }
    app_.state().isFinished = kPictures;
    controlTotal();
}

// Other numbers change nothing here; the fifth caption is put up by finish() through showFinish.
void LoadingCampScene::change(int step) {
    if (step >= 2 && step <= 4) steps_->showStep(step, caption(step));
}

// The phases form a chain through the shared isFinished: each one sets the next value when its
// work ends and calls this again, so a full run goes 2, 3, 4, 6 and then 0. Any other value, 0
// included, runs nothing.
void LoadingCampScene::controlTotal() {
    switch (app_.state().isFinished) {
    case kPictures: campaignPictures(); break;
    case kUser: userData(); break;
    case kLeaderboard: leaderboard(); break;
    case kFinish: finish(); break;
    default: break;
    }
}

void LoadingCampScene::campaignPictures() {
    change(2);
    SharedState& s = app_.state();
    const CampaignRecord* r = isSponsored(s) ? currentRecord(s) : nullptr;
    if (!r) {
        // A built-in game has no pictures of its own: on in the same frame.
        s.isFinished = kUser;
        controlTotal();
        return;
    }
    const ImageMap pictures = r->url_image;
    s.isNewImages = r->isLoadImages;
    // The flag is cleared and the wait set up before the download starts. Clearing it afterwards
    // could wipe out the signal of a batch that ends at once, and the loader would wait forever.
    s.isDownloadImages = false;
    // Every batch ends, a failed or refused picture counted as ended (the downloader's rule).
    waiter_.wait([&s] { return s.isDownloadImages; },
                 [this, &s] {
                     s.isFinished = kUser;
                     controlTotal();
                 });
    app_.downloader().loadImages(pictures, "");
}

// Clears isGetUser before asking, since a true left from an earlier request would end the wait
// before this reply is in.
void LoadingCampScene::userData() {
    change(3);
    ApiClient& api = app_.api();
    api.isGetUser = false;
    // A failed request reads as a reply with id 0, so the flag always comes.
    waiter_.wait([&api] { return api.isGetUser; },
                 [this] {
                     app_.state().isFinished = kLeaderboard;
                     controlTotal();
                 });
    api.requestPOST(api::GET_USER);
}

// Asks for the first page: limit 100 from offset 0. Limit, offset, the emptied rows and the
// cleared flag must all be in place before the request goes out.
void LoadingCampScene::leaderboard() {
    change(4);
    SharedState& s = app_.state();
    ApiClient& api = app_.api();
    s.limit = kLeaderboardLimit;
    s.offset = 0;
    // Rows of a leaderboard loaded earlier in the run must not stand among this one's.
    s.users.clear();
    api.isDoneT = false;
    // A failed request reads as a page without rows, so the flag always comes.
    waiter_.wait([&api] { return api.isDoneT == true; },
                 [this, &api] {
                     // Lowered as soon as it is seen, so that a later leaderboard request does not
                     // take this page's signal for its own.
                     api.isDoneT = false;
                     app_.state().isFinished = kFinish;
                     controlTotal();
                 });
    api.requestPOST(api::GET_LEADERBOARD);
}

// Routing waits for the callback of showFinish, so the scene is not left before the closing step
// has played.
void LoadingCampScene::finish() {
    app_.state().isDebug = false;
    steps_->showFinish(caption(5), scope(), [this] { route(); });
}

// Puts the phase and the wait flags back to their resting values before leaving, so that the next
// run of the loader does not find this run's signals.
void LoadingCampScene::route() {
    SharedState& s = app_.state();
    ApiClient& api = app_.api();
    s.isFinished = kDone;
    s.isDownloadImages = false;
    api.isGetUser = false;
    api.isDoneT = false;
    const CampaignRecord* r = isSponsored(s) ? currentRecord(s) : nullptr;
    // A sponsored campaign whose isActive is unset counts as ended and opens the final
    // leaderboard. A built-in game has no record, so `ended` is false and it goes to the campaign
    // home.
    const bool ended = r && !r->isActive.value_or(false);
    leaveScene(*this, ended ? scene_id::finalLeaderboard : scene_id::homeCampaign, changeWith("fade", 800, 3));
}

} // namespace plinkora
