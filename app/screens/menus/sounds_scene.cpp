// The sound settings screen.
#include "app/screens/menus/sounds_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/campaign_offers.hpp"
#include "app/core/skin_game.hpp"
#include "app/core/sounds.hpp"
#include "app/screens/campaign/top_bar.hpp"
#include "app/ui/campaign_look.hpp"

namespace plinkora {
namespace {

// Layout: the panel's centre as fractions of the content area; the switches within the
// panel's picture (280 x 216, its captions on the left).
constexpr float kPanelY = 0.45f, kPanelW = 280, kPanelH = 216;
// Switch centres, measured from the panel's top left corner; the two switches share one x.
constexpr float kSwitchX = 228, kMusicY = 60, kVibrationY = 158;
constexpr float kSwitchW = 76, kSwitchH = 38;

} // namespace

// Builds the panel and both switches in the will phase, reading the current values from the app's
// Sounds.
void SoundsScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    engine::Engine& e = app_.engine();
    const SharedState& s = app_.state();
    const float W = e.viewWidth(), H = e.viewHeight();
    addScreenBackground(app_, view(), isBrandLook(s));
    const std::string folder = gameFolder(s, "scene/9_sounds");
    const float cy = H * kPanelY;
    if (auto panel = e.addImage(&view(), folder + "base.png", kPanelW, kPanelH)) panel->setPosition(W / 2, cy);
    // The panel's top left corner comes from the constants, not from the picture, so the switches
    // keep their places if the panel picture is missing. In a 320 by 480 view it is (20, 108),
    // which puts the music switch at (248, 168).
    const float left = W / 2 - kPanelW / 2, top = cy - kPanelH / 2;
    Sounds& sounds = app_.sounds();
    // The flag points into the app's Sounds, so a flip changes the shared value directly and it
    // outlasts this scene. The empty braces clear pictures and listener ids left from an earlier
    // showing.
    music_ = {&sounds.isMusic, "Btn Music On", "Btn Music Off", {}, {}, {}};
    // The vibration switch works on isEffects.
    vibration_ = {&sounds.isEffects, "Btn Vibrates On", "Btn Vibrates Off", {}, {}, {}};
    // addSwitch's listeners keep a reference to the switch, so it has to be a member of the scene
    // and not a local.
    addSwitch(music_, "music", left + kSwitchX, top + kMusicY);
    addSwitch(vibration_, "vibration", left + kSwitchX, top + kVibrationY);
    createMenu(app_, *this, true);
}

// Takes the listeners off as the hide begins, so a touch during the exit cannot flip a switch, and
// unloads the scene in the following phase.
void SoundsScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase == engine::ScenePhase::will) {
        for (Switch* sw : {&music_, &vibration_}) {
            // Index 0 belongs to the on picture and index 1 to the off picture, as addSwitch
            // stores them.
            if (sw->on) sw->on->removeTouchListener(sw->listeners[0]);
            if (sw->off) sw->off->removeTouchListener(sw->listeners[1]);
        }
        return;
    }
    manager().unloadScene(id());
}

// Lays both pictures on the same spot and lets visibility tell them apart. The normal picture
// stands for on, the pressed one for off.
void SoundsScene::addSwitch(Switch& sw, const char* name, float x, float y) {
    engine::Engine& e = app_.engine();
    const std::string folder = gameFolder(app_.state(), "scene/9_sounds");
    sw.on = e.addImage(&view(), folder + "btn_switch_normal.png", kSwitchW, kSwitchH);
    sw.off = e.addImage(&view(), folder + "btn_switch_pressed.png", kSwitchW, kSwitchH);
    int k = 0;
    // k advances for a missing picture too, so the listener slots still match the ones hide reads.
    for (const engine::ImagePtr& picture : {sw.on, sw.off}) {
        const bool onPicture = k == 0;
        if (picture) {
            picture->setPosition(x, y);
            picture->setName(std::string(name) + (onPicture ? "_on" : "_off"));
            // Shows the on picture when the flag is true and the off picture when it is false.
            picture->setVisible(*sw.flag == onPicture);
            sw.listeners[static_cast<std::size_t>(k)] = picture->addTouchListener(
                [this, &sw, raw = picture.get()](const engine::TouchEvent& t) {
                    // Only the picture showing takes the touch.
                    if (!raw->visible()) return false;
                    // The other phases are consumed without effect, so one touch flips the switch
                    // at most once.
                    if (t.phase == engine::TouchPhase::ended) flip(sw);
                    return true;
                },
                scope());
        }
        ++k;
    }
}

// Changes the value first; the pictures and the tracked event then follow the new value, so
// switching music off reports "Btn Music Off".
void SoundsScene::flip(Switch& sw) {
    *sw.flag = !*sw.flag;
    if (sw.on) sw.on->setVisible(*sw.flag);
    if (sw.off) sw.off->setVisible(!*sw.flag);
    app_.mixpanel().trackEvent(*sw.flag ? sw.onEvent : sw.offEvent);
}

} // namespace plinkora
