// The account forms' shared frame and behaviour.
#include "app/screens/entry/form_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/platform_names.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/styles.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"
#include "app/ui/ui_colors.hpp"

#include "engine/widgets/system_ui.hpp"

namespace plinkora {

namespace {
// Texts, byte for byte.
constexpr const char* kErrorTitle = "Error";
constexpr const char* kOk = "OK";
constexpr const char* kConnectionTitle = "Error de Conexión";
constexpr const char* kConnectionText = ".";
constexpr const char* kBackTitle = "¿Regresar?";
constexpr const char* kBackText = "Si regresas todos los cambios se borraran";
constexpr const char* kBackYes = "Si";
constexpr const char* kBackNo = "No";
// Pictures.
constexpr const char* kLogo = "images/register/logo_registro@2x.png";
constexpr const char* kSendNormal = "images/register/btn_send_normal@2x.png";
constexpr const char* kSendPressed = "images/register/btn_send_pressed@2x.png";
constexpr const char* kBackNormal = "images/register/btn_back_normal@2x.png";
constexpr const char* kBackPressed = "images/register/btn_back_pressed@2x.png";
// Layout, as fractions of the content area (x and sizes of the width, y of the height).
constexpr float kFieldW = 0.78125f, kFieldH = 0.09375f; // 250 x 30 of 320
// An aspect here is height over width: on a content width of 320 the logo is 200 wide and 200 x
// 75/200 = 75 high.
constexpr float kLogoY = 0.125f, kLogoW = 0.625f, kLogoAspect = 75.0f / 200.0f;
constexpr float kBackX = 0.08f, kBackY = 0.06f, kBackSize = 0.1375f;
constexpr float kSubmitW = 0.625f, kSubmitAspect = 48.0f / 200.0f;
constexpr float kFieldTextSize = 14;
// A disabled submit button is dimmed, so that it does not look pressable.
constexpr float kDisabledAlpha = 0.45f;
// The back dialog's way to the startup loader.
constexpr std::int64_t kBackFadeMs = 800;
constexpr int kBackSceneParam = 2;
} // namespace

// Covers what buildFrame and addSubmit can draw, with both states of each button. A picture added
// to either of them belongs in this list too.
std::vector<engine::PictureRef> FormScene::pictures(App&) {
    return {{kLogo}, {kSendNormal}, {kSendPressed}, {kBackNormal}, {kBackPressed}};
}

// The platform is asked once and the answer captured by value. True consumes the back key, so that
// the system does not act on it as well; every other event returns false.
void FormScene::create(const engine::SceneEvent&) {
    const bool android = isAndroid(app_.platformName());
    setKeyListener([this, android](const engine::PlatformEvent& ev) {
        if (!android || !isBackRelease(ev)) return false;
        openBackDialog();
        return true;
    });
}

// Keeps at most one key listener per form: the former one is removed before the new one is added,
// otherwise both would answer the same key.
void FormScene::setKeyListener(std::function<bool(const engine::PlatformEvent&)> fn) {
    if (keyListener_) app_.engine().removePlatformListener(keyListener_);
    keyListener_ = app_.engine().addPlatformListener(std::move(fn), scope());
}

// Removing the listener as the scene starts to leave keeps a back press during the transition from
// opening the dialog. The cleared id tells destroy that there is nothing left to remove.
void FormScene::hide(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    if (keyListener_) app_.engine().removePlatformListener(keyListener_);
    keyListener_ = {};
}

// The waiter is cancelled first, so that no pending wait calls into a form being taken apart.
// Keyboard focus is dropped while the fields still exist, and only then are they removed and both
// containers emptied. A form that was never hidden still has its key listener removed here.
void FormScene::destroy(const engine::SceneEvent&) {
    waiter_.cancel();
    if (keyListener_) app_.engine().removePlatformListener(keyListener_);
    keyListener_ = {};
    for (const auto& f : fields_)
        if (f->hasFocus()) nativeUi().setKeyboardFocus(nullptr);
    for (const auto& f : fields_)
        f->removeSelf();
    fields_.clear();
    byRole_.clear();
    setIndicator(false);
}

// The background is added first so that everything later lies above it. Sizes, heights included,
// come from the content width, which keeps the pictures in proportion on any screen shape: at a
// width of 320 the back button is 320 x 0.1375 = 44 square.
void FormScene::buildFrame(Background bg, bool logo, bool backButton) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    auto back = engine::addRect(&view(), W / 2, H / 2, W, H);
    if (bg == Background::blueGradient)
        back->setFillGradient(ui_color::formTop, ui_color::formBottom);
    else
        back->setFill(ui_color::plainDark);
    if (logo) {
        // A logo that cannot be loaded is left out, and the form works without it.
        if (auto img = e.addImage(&view(), kLogo, W * kLogoW, W * kLogoW * kLogoAspect))
            img->setPosition(W / 2, H * kLogoY);
    }
    if (backButton) {
        engine::ButtonOptions b;
        b.defaultFile = kBackNormal;
        b.overFile = kBackPressed;
        b.width = W * kBackSize;
        b.height = W * kBackSize;
        b.onRelease = [this](engine::Button&, const engine::TouchEvent&) { openBackDialog(); };
        engine::addButton(e, &view(), b, W * kBackX, H * kBackY);
    }
}

// The listener keeps the raw `value` pointer and writes through it on later edits, so the string
// must live as long as the field; the scenes pass their own members. The field is held in fields_
// for destroy and, when it has a role, in byRole_ for focus().
engine::TextFieldPtr FormScene::addField(const FieldDef& def, std::string* value, FocusField role) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth();
    engine::TextFieldOptions o;
    o.width = W * kFieldW;
    o.height = W * kFieldH;
    o.placeholder = def.placeholder;
    o.font = font::regular;
    o.fontSize = kFieldTextSize;
    o.isSecure = def.secure;
    o.inputType = def.emailKeyboard ? engine::KeyboardType::email : engine::KeyboardType::normal;
    const bool dismiss = def.dismissOnEnd;
    o.listener = [this, value, dismiss](const engine::TextFieldEvent& ev) {
        // Other phases, such as the start of editing, leave the value as it was.
        if (ev.phase == "editing" || ev.phase == "ended" || ev.phase == "submitted") *value = ev.text;
        if (dismiss && (ev.phase == "ended" || ev.phase == "submitted")) nativeUi().setKeyboardFocus(nullptr);
    };
    auto field = engine::addTextField(nativeUi(), &view(), o, e.viewWidth() / 2, e.viewHeight() * def.y);
    // A value already held, from a profile or an earlier showing, is put into the new field; an
    // empty one leaves the placeholder visible.
    if (!value->empty()) field->setText(*value);
    fields_.push_back(field);
    if (role != FocusField::none) byRole_[role] = field;
    return field;
}

void FormScene::addSubmit(float y, std::function<void()> onSubmit) {
    engine::Engine& e = app_.engine();
    engine::ButtonOptions b;
    b.defaultFile = kSendNormal;
    b.overFile = kSendPressed;
    b.width = e.viewWidth() * kSubmitW;
    b.height = e.viewWidth() * kSubmitW * kSubmitAspect;
    // The button is asked again on release, so a disabled button does not submit even if a release
    // still reaches it.
    b.onRelease = [fn = std::move(onSubmit)](engine::Button& btn, const engine::TouchEvent&) {
        if (btn.isEnabled() && fn) fn();
    };
    submit_ = engine::addButton(e, &view(), b, e.viewWidth() / 2, e.viewHeight() * y);
}

// The callback gets the button's number, counted from 1. A cancelled alert calls nothing, so
// callers must not rely on an answer always coming. The alert is tied to scope(), which keeps a
// late answer from reaching a scene that is gone.
void FormScene::alert(std::string title, std::string text, std::vector<std::string> buttons,
                      std::function<void(int)> onButton) {
    nativeUi().showAlert(
        std::move(title), std::move(text), std::move(buttons),
        [fn = std::move(onButton)](const engine::AlertEvent& ev) {
            if (fn && !ev.cancelled) fn(ev.index);
        },
        scope());
}

// The focus is copied out because the answer comes after this call has returned, when the caller's
// CheckFailure may no longer exist.
void FormScene::failAlert(const CheckFailure& f) {
    const FocusField target = f.focus;
    alert(kErrorTitle, f.text, {kOk}, [this, target](int) { focus(target); });
}

void FormScene::connectionAlert() { alert(kConnectionTitle, kConnectionText, {kOk}); }

// A role no field was registered under is ignored, just like `none`.
void FormScene::focus(FocusField field) {
    if (field == FocusField::none) return;
    const auto it = byRole_.find(field);
    if (it != byRole_.end()) nativeUi().setKeyboardFocus(it->second);
}

// Only changes are passed on. Turning off an indicator this screen did not raise therefore does
// nothing, and one raised elsewhere is left alone.
void FormScene::setIndicator(bool on) {
    if (on == indicatorUp_) return;
    indicatorUp_ = on;
    nativeUi().setActivityIndicator(on);
}

// Reports each removal once: the record is cleared before returning true, so the next call returns
// false until the screen raises the indicator again.
bool FormScene::indicatorTakenDown() {
    if (!indicatorUp_ || nativeUi().activityIndicatorShown()) return false;
    indicatorUp_ = false;
    return true;
}

// Does nothing on a form whose submit button has not been added yet.
void FormScene::setSubmitEnabled(bool on) {
    if (!submit_) return;
    submit_->setEnabled(on);
    submit_->setAlpha(on ? 1.0f : kDisabledAlpha);
}

// Sets the flag, the button and the indicator together. Calling setIndicator(false) alone lowers
// the indicator but leaves the form busy and its button disabled.
void FormScene::setBusy(bool on) {
    busy_ = on;
    setSubmitEnabled(!on);
    setIndicator(on);
}

// Button 1 is "Si". "No" is button 2 and falls through, so the form and its values stay as they
// are.
void FormScene::openBackDialog() {
    alert(kBackTitle, kBackText, {kBackYes, kBackNo}, [this](int button) {
        if (button == 1) leaveScene(*this, scene_id::loading, changeWith("fade", kBackFadeMs, kBackSceneParam));
    });
}

} // namespace plinkora
