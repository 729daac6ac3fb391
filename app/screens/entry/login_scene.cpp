// The login chooser.
#include "app/screens/entry/login_scene.hpp"
#include "app/core/platform_names.hpp"

#include "app/core/app.hpp"
#include "app/core/facebook_link.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"

#include "engine/widgets/button.hpp"
#include "app/ui/ui_colors.hpp"

namespace plinkora {

namespace {
constexpr const char* kFolder = "images/plinkora/scene/2_home/";
constexpr const char* kTitle = "¡Por fin!";
constexpr const char* kLine1 = "Gana premios";
constexpr const char* kLine2 = "sólo por jugar";
constexpr const char* kLoginNote = "Login necesario para participar por los premios.";
constexpr float kVeilAlpha = 0.85f;
// Layout, as fractions of the content area.
constexpr float kTitleY = 0.20f, kLine1Y = 0.30f, kLine2Y = 0.36f;
constexpr float kNoteY = 0.555f, kFacebookY = 0.62f, kLowerY = 0.86f;
constexpr float kLeftX = 0.27f, kRightX = 0.73f;

} // namespace

LowerButtons lowerButtonsFor(std::string_view platformName) {
    if (isPhone(platformName)) return LowerButtons::practice;
    if (isMacOs(platformName)) return LowerButtons::practiceSignIn;
    return LowerButtons::emailForms;
}

void LoginScene::create(const engine::SceneEvent&) { app_.mixpanel().init(); }

void LoginScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    buildView();
}

void LoginScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::did) manager().unloadScene(id());
}

void LoginScene::buildView() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    const std::string folder = kFolder;
    lower_ = lowerButtonsFor(app_.platformName());

    if (auto bg = e.addImage(&view(), folder + "base.png", W, H)) bg->setPosition(W / 2, H / 2);
    auto text = [&](const char* s, const char* font, float size, float y) {
        engine::TextOptions t;
        t.text = s;
        t.font = font;
        t.size = size;
        t.align = engine::TextAlign::center;
        t.wrapWidth = W * 0.9f;
        if (auto txt = e.addText(&view(), t, W / 2, H * y)) txt->setFill(1, 1, 1);
    };
    text(kTitle, "ProximaNova-Black", 40, kTitleY);
    text(kLine1, "ProximaNova-Bold", 26, kLine1Y);
    text(kLine2, "ProximaNova-Regular", 22, kLine2Y);
    text(kLoginNote, "ProximaNova-Regular", 12, kNoteY);

    engine::ButtonOptions fbOpts;
    fbOpts.defaultFile = folder + "login_button_normal@2x.png";
    fbOpts.overFile = folder + "login_button_highlighted@2x.png";
    fbOpts.width = 260;
    fbOpts.height = 52;
    fbOpts.onRelease = [this](engine::Button&, const engine::TouchEvent&) { onFacebook(); };
    engine::addButton(e, &view(), fbOpts, W / 2, H * kFacebookY);

    auto pictureButton = [&](std::string normal, std::string pressed, float w, float h, float x,
                             std::function<void()> onRelease) {
        engine::ButtonOptions o;
        o.defaultFile = std::move(normal);
        o.overFile = std::move(pressed);
        o.width = w;
        o.height = h;
        o.onRelease = [fn = std::move(onRelease)](engine::Button&, const engine::TouchEvent&) { fn(); };
        engine::addButton(e, &view(), o, x, H * kLowerY);
    };
    if (lower_ == LowerButtons::emailForms) {
        pictureButton("images/register/btn_registro_normal@2x.png", "images/register/btn_registro_pressed@2x.png",
                      144, 46, W * kLeftX, [this] { leaveScene(*this, scene_id::registration); });
        pictureButton("images/register/btn_sesion_normal@2x.png", "images/register/btn_sesion_pressed@2x.png", 144,
                      46, W * kRightX, [this] { leaveScene(*this, scene_id::signUp); });
    } else {
        pictureButton(folder + "practice_button_normal@2x.png", folder + "practice_button_pressed@2x.png", 220, 48,
                      W / 2, [this] { onPractice(); });
    }

    // The veil only shows the wait: the registration and sign-in buttons still leave at
    // once, and busy_ keeps the Facebook and practice presses from running twice.
    veil_ = std::make_unique<BusyVeil>(e, view(), scope(), BusyVeil::Look{kVeilAlpha, false});
}

void LoginScene::onFacebook() {
    if (busy_) return;
    FacebookLink* fb = &facebook();
    busy_ = true;
    // A flag left over from an earlier log-in must not count for this one.
    app_.state().isFacebook = false;
    fb->isFacebookFailed = false;
    fb->loginUser();
    app_.mixpanel().trackEvent("Login Press");
    waiter_.wait([this, fb] { return app_.state().isFacebook || fb->isFacebookFailed; },
                 [this] { listener_init(); });
    veil_->show();
}

void LoginScene::listener_init() {
    if (!app_.state().isFacebook) {
        // The log-in ended without an account (the link has said why, where it could).
        facebook().isFacebookFailed = false;
        setIdle();
        return;
    }
    app_.mixpanel().trackEvent("Login Success");
    leaveScene(*this, scene_id::loading);
}

void LoginScene::setIdle() {
    busy_ = false;
    veil_->hide();
}

void LoginScene::onPractice() {
    if (lower_ == LowerButtons::practiceSignIn) {
        leaveScene(*this, scene_id::signUp);
        return;
    }
    if (busy_) return;
    busy_ = true;
    SharedState& s = app_.state();
    s.isDebug = true;
    manager().unloadScene(id());
    s.actualGame = "blipdash";
    s.indexGame = 2;
    engine::SceneOptions o = changeWith("fade", 500);
    o.params = nlohmann::json{{"isConnected", false}, {"someKey", "Conectado"}, {"mode", false}};
    manager().changeScene(scene_id::practiceRound, std::move(o));
}

} // namespace plinkora
