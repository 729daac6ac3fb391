// The login chooser.
#include "app/screens/entry/login_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/facebook_link.hpp"
#include "app/core/platform_names.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/styles.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/widgets/button.hpp"

namespace plinkora {

namespace {
// Texts, byte for byte.
constexpr const char* kTitle = "¡Por fin!";
constexpr const char* kLine1 = "Gana premios";
constexpr const char* kLine2 = "sólo por jugar";
constexpr const char* kLoginNote = "Login necesario para participar por los premios.";
// Analytics events, and what the practice round is entered with.
constexpr const char* kLoginPressEvent = "Login Press";
constexpr const char* kLoginSuccessEvent = "Login Success";
constexpr const char* kPracticeGame = "blipdash";
constexpr const char* kConnectedKey = "Conectado";
constexpr int kPracticeIndex = 2;
constexpr std::int64_t kPracticeFadeMs = 500;
// Pictures.
constexpr const char* kBackground = "images/plinkora/scene/2_home/base.png";
constexpr const char* kFacebookNormal = "images/plinkora/scene/2_home/login_button_normal@2x.png";
constexpr const char* kFacebookPressed = "images/plinkora/scene/2_home/login_button_highlighted@2x.png";
constexpr const char* kPracticeNormal = "images/plinkora/scene/2_home/practice_button_normal@2x.png";
constexpr const char* kPracticePressed = "images/plinkora/scene/2_home/practice_button_pressed@2x.png";
constexpr const char* kRegisterNormal = "images/register/btn_registro_normal@2x.png";
constexpr const char* kRegisterPressed = "images/register/btn_registro_pressed@2x.png";
constexpr const char* kSignInNormal = "images/register/btn_sesion_normal@2x.png";
constexpr const char* kSignInPressed = "images/register/btn_sesion_pressed@2x.png";
// Layout, as fractions of the content area (sizes of the width).
constexpr float kTitleY = 0.20f, kLine1Y = 0.30f, kLine2Y = 0.36f, kTextWrap = 0.9f;
constexpr float kNoteY = 0.555f, kFacebookY = 0.62f, kLowerY = 0.86f;
constexpr float kLeftX = 0.27f, kRightX = 0.73f;
// On a width of 320 this gives 0.8125 * 320 = 260 by 52, the proportions named in the aspect.
constexpr float kFacebookW = 0.8125f, kFacebookAspect = 52.0f / 260.0f;
constexpr float kFormButtonW = 0.45f, kFormButtonAspect = 46.0f / 144.0f;
// On a width of 320 this gives 0.6875 * 320 = 220 by 48.
constexpr float kPracticeW = 0.6875f, kPracticeAspect = 48.0f / 220.0f;
constexpr float kTitleSize = 40, kLine1Size = 26, kLine2Size = 22, kNoteSize = 12;
constexpr float kVeilAlpha = 0.85f;
} // namespace

// The result decides both which lower buttons are drawn and, through lower_, what the practice
// button does when pressed. The tests run in order, and a name that matches neither falls through
// to the e-mail forms.
LowerButtons lowerButtonsFor(std::string_view platformName) {
    if (isPhone(platformName)) return LowerButtons::practice;
    if (isMacOs(platformName)) return LowerButtons::practiceSignIn;
    return LowerButtons::emailForms;
}

void LoginScene::create(const engine::SceneEvent&) { app_.mixpanel().init(); }

void LoginScene::show(const engine::SceneEvent& ev) {
    // The view is built in the will phase only; building it in the did phase as well would put a
    // second set of buttons over the first.
    if (ev.phase != engine::ScenePhase::will) return;
    buildView();
}

void LoginScene::hide(const engine::SceneEvent& ev) {
    // Unloading waits for the did phase, when the scene has left the screen, so the view is not
    // taken away while it is still being shown.
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

std::vector<engine::PictureRef> LoginScene::pictures(App&) {
    // Every button the platforms choose from: the ones not shown are let go unused.
    return {{kBackground},     {kFacebookNormal},  {kFacebookPressed}, {kPracticeNormal}, {kPracticePressed},
            {kRegisterNormal}, {kRegisterPressed}, {kSignInNormal},    {kSignInPressed}};
}

void LoginScene::buildView() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    // Kept in a member because onPractice reads it again at press time.
    lower_ = lowerButtonsFor(app_.platformName());

    if (auto bg = e.addImage(&view(), kBackground, W, H)) bg->setPosition(W / 2, H / 2);
    // Shared by the four captions: centred on the screen, white, and wrapped at 0.9 of the width.
    // y is a fraction of the height.
    auto text = [&](const char* s, const char* font, float size, float y) {
        addCaption(e, view(), s, CaptionStyle{font, size, {1, 1, 1, 1}, W * kTextWrap}, W / 2, H * y);
    };
    text(kTitle, font::black, kTitleSize, kTitleY);
    text(kLine1, font::bold, kLine1Size, kLine1Y);
    text(kLine2, font::regular, kLine2Size, kLine2Y);
    text(kLoginNote, font::regular, kNoteSize, kNoteY);

    // w and y are fractions, but x is an absolute position, so callers multiply it by W
    // themselves. The height comes from the width and not from the screen height, which keeps the
    // picture's proportions on tall and short screens alike.
    auto pictureButton = [&](const char* normal, const char* pressed, float w, float aspect, float x, float y,
                             std::function<void()> onRelease) {
        engine::ButtonOptions o;
        o.defaultFile = normal;
        o.overFile = pressed;
        o.width = W * w;
        o.height = W * w * aspect;
        // The wrapper drops the button and event arguments, and it owns the moved callback for as
        // long as the button keeps it.
        o.onRelease = [fn = std::move(onRelease)](engine::Button&, const engine::TouchEvent&) { fn(); };
        engine::addButton(e, &view(), o, x, H * y);
    };
    pictureButton(kFacebookNormal, kFacebookPressed, kFacebookW, kFacebookAspect, W / 2, kFacebookY,
                  [this] { onFacebook(); });
    if (lower_ == LowerButtons::emailForms) {
        pictureButton(kRegisterNormal, kRegisterPressed, kFormButtonW, kFormButtonAspect, W * kLeftX, kLowerY,
                      [this] { leaveScene(*this, scene_id::registration); });
        pictureButton(kSignInNormal, kSignInPressed, kFormButtonW, kFormButtonAspect, W * kRightX, kLowerY,
                      [this] { leaveScene(*this, scene_id::signUp); });
    } else {
        pictureButton(kPracticeNormal, kPracticePressed, kPracticeW, kPracticeAspect, W / 2, kLowerY,
                      [this] { onPractice(); });
    }

    // The veil only shows the wait: the registration and sign-in buttons still leave at
    // once, and busy_ keeps the Facebook and practice presses from running twice.
    veil_ = std::make_unique<BusyVeil>(e, view(), scope(), BusyVeil::Look{kVeilAlpha, false});
}

// Clears the outcome flags, starts the log-in and waits until one of them is raised; listener_init
// then sorts out which. A second press during the wait returns at the guard.
void LoginScene::onFacebook() {
    if (busy_) return;
    FacebookLink* fb = &facebook();
    busy_ = true;
    // A flag left over from an earlier log-in must not count for this one.
    app_.state().isFacebook = false;
    fb->isFacebookFailed = false;
    // Started after the flags are cleared. Even an immediate answer is kept, since the wait below
    // looks at the flags themselves and not at a change in them.
    fb->loginUser();
    app_.mixpanel().trackEvent(kLoginPressEvent);
    waiter_.wait([this, fb] { return app_.state().isFacebook || fb->isFacebookFailed; }, [this] { listener_init(); });
    veil_->show();
}

// Runs once the wait ends. isFacebook alone decides: when it is unset the failure flag is lowered
// and the chooser becomes usable again.
void LoginScene::listener_init() {
    if (!app_.state().isFacebook) {
        // The log-in ended without an account (the link has said why, where it could).
        facebook().isFacebookFailed = false;
        setIdle();
        return;
    }
    app_.mixpanel().trackEvent(kLoginSuccessEvent);
    // busy_ stays set on this path, so further presses are ignored while the scene changes. The
    // loader then starts again from its own probe.
    leaveScene(*this, scene_id::loading);
}

// Undoes both halves of onFacebook's busy state, the flag and the veil. Clearing only one would
// leave either a dead button or a veil over a working screen.
void LoginScene::setIdle() {
    busy_ = false;
    veil_->hide();
}

void LoginScene::onPractice() {
    // Tested before busy_, so on this platform the button opens the sign-in even while a Facebook
    // log-in is pending, as the e-mail form buttons do.
    if (lower_ == LowerButtons::practiceSignIn) {
        leaveScene(*this, scene_id::signUp);
        return;
    }
    if (busy_) return;
    // Never cleared in this method: the scene is on its way out, and a second press must not start
    // the round twice.
    busy_ = true;
    SharedState& s = app_.state();
    // Stays set after this scene is gone; a successful retry on the no-connection screen clears
    // it.
    s.isDebug = true;
    manager().unloadScene(id());
    // The shared state is filled in before the scene change, so the practice round can read its
    // game from the moment it is created.
    s.actualGame = kPracticeGame;
    s.indexGame = kPracticeIndex;
    engine::SceneOptions o = changeWith("fade", kPracticeFadeMs);
    // These params travel with the scene change itself, apart from the shared state set above.
    o.params = nlohmann::json{{"isConnected", false}, {"someKey", kConnectedKey}, {"mode", false}};
    manager().changeScene(scene_id::practiceRound, std::move(o));
}

} // namespace plinkora
