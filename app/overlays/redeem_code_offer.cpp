// The redeem-code offer.
#include "app/overlays/redeem_code_offer.hpp"

#include "app/core/app.hpp"
#include "app/core/platform_names.hpp"
#include "app/overlays/second_chance.hpp"

#include "engine/shapes.hpp"
#include "engine/widgets/system_ui.hpp"

namespace plinkora {

namespace {

// Sends a typed code to the backend and turns the reply into an alert and, on success, a continued
// round. build() puts the panel above the visible card, and open() and back() slide the whole view
// between the two. The field's text passes through onField() into the shared state's `code`, which
// startExchange() needs to be non-empty before it posts. resultCame() then reads the reply from
// that same state and resets it for the next try, so one exchange runs at a time.
constexpr const char* kTopKey = "UIRedeemCodesTopImg_";
constexpr const char* kBottomKey = "UIRedeemCodesBottomImg_";
constexpr const char* kButtonKey = "UIRedeemCodesButton_";
constexpr const char* kButtonPressedKey = "UIRedeemCodesButtonPressed_";
constexpr const char* kBack = "Atras";

// Layout of the panel (the view's upper half), by offset from that half's middle.
constexpr float kRowTop = -96, kRowBottom = 38, kRowRedeem = 118;
constexpr float kTopW = 280, kTopH = 180, kBottomW = 280, kBottomH = 64, kFieldW = 236, kFieldH = 36;
constexpr float kRedeemW = 200, kRedeemH = 52;
constexpr float kBackSide = 40, kBackX = 30, kBackY = 30, kBackLabelX = 72;

constexpr int kSuccess = 100;

} // namespace

// An absent result becomes -1, which no case uses, so it takes the default alert. For 100 the
// prize is added when there is one: codeTxt "5 vidas" with premio "gorra" reads "5 vidas y has
// ganado: gorra", and with an empty premio it stays "5 vidas".
AlertSpec codeResultAlert(std::optional<int> result, const std::string& premio, const std::string& codeTxt) {
    const char* invalid = "CÓDIGO NO VALIDO";
    switch (result.value_or(-1)) {
    case kSuccess:
        return {"CODIGO EXITOSO", premio.empty() ? codeTxt : codeTxt + " y has ganado: " + premio, {"OK"}, {}};
    case 200: return {invalid, "LO SENTIMOS, EL CÓDIGO YA HA SIDO UTILIZADO ANTES ", {"OK"}, {}};
    case 300:
    case 500: return {invalid, "LO SENTIMOS, EL CÓDIGO NO ES VÁLIDO", {"OK"}, {}};
    case 400: return {"FAIL", "", {"OK"}, {}};
    case 600: return {invalid, "EL CÓDIGO NO ES VÁLIDO PARA EL DÍA DE HOY", {"OK"}, {}};
    default: return {"ERROR", "LO SENTIMOS", {"OK"}, {}};
    }
}

// The waiter is bound to the current showing's scope, which is why buildView() makes a new panel
// instead of keeping an old one.
CodePanel::CodePanel(SecondChanceOverlay& card)
    : card_(card), app_(card.app()), waiter_(card.app().engine(), card.showingScope()) {}

void CodePanel::build() {
    engine::Engine& e = app_.engine();
    // With H = 480 the panel spans y from -480 to 0 and its middle is -240. It is out of sight
    // until the view moves down by H.
    const float W = e.viewWidth(), H = e.viewHeight(), top = -H, mid = top + H / 2;
    engine::Group& v = card_.view();
    const std::string f = card_.cardFolder();
    auto backdrop = engine::addRect(&v, W / 2, mid, W, H);
    backdrop->setFill(0, 0, 0);
    backdrop->setAlpha(0.8f);
    card_.placeButton(v, "code_back", false, "", "", f + "back_button_normal@2x.png", f + "back_button_pressed@2x.png",
                      kBackSide, kBackSide, kBackX, top + kBackY, [this] { back(); });
    card_.placeCaption(v, kBack, CaptionStyle{font::bold, 16, {1, 1, 1, 1}}, kBackLabelX, top + kBackY);
    card_.placePicture(v, true, kTopKey, f + "redeem_top@2x.png", kTopW, kTopH, W / 2, mid + kRowTop);
    card_.placePicture(v, true, kBottomKey, f + "redeem_bottom@2x.png", kBottomW, kBottomH, W / 2, mid + kRowBottom);
    card_.placeButton(v, "btn_redeem_normal", true, kButtonKey, kButtonPressedKey, f + "btn_redeem_normal@2x.png",
                      f + "btn_redeem_pressed@2x.png", kRedeemW, kRedeemH, W / 2, mid + kRowRedeem,
                      [this] { pressRedeem(); });
    engine::TextFieldOptions o;
    o.id = "code_field";
    o.width = kFieldW;
    o.height = kFieldH;
    o.placeholder = kCodePlaceholder;
    o.font = "ProximaNova-Regular";
    o.fontSize = 17;
    o.hasBackground = false; // the bottom picture is its background
    o.listener = [this](const engine::TextFieldEvent& ev) { onField(ev); };
    // Shares its centre with the bottom picture and is added after it, so the text is drawn on
    // top.
    field_ = engine::addTextField(app_.systemUi(), &v, o, W / 2, mid + kRowBottom);
}

void CodePanel::open() {
    if (card_.isBusy()) return;
    // Moving the view to y = H brings the panel's top from -H to 0; back() returns it to 0.
    card_.slideView(0, app_.engine().viewHeight());
}

void CodePanel::back() {
    if (card_.isBusy()) return;
    dismissKeyboard();
    card_.slideView(0, 0);
}

void CodePanel::dismissKeyboard() {
    engine::SystemUi& ui = app_.systemUi();
    // The focus is dropped only when it is this panel's field, so a keyboard opened for another
    // field stays.
    if (field_ && ui.keyboardFocus() == field_.get()) ui.setKeyboardFocus(nullptr);
}

void CodePanel::onField(const engine::TextFieldEvent& ev) {
    SharedState& s = app_.state();
    if (ev.phase == "editing") {
        typed_ = ev.text;
        s.code = typed_;
    } else if (ev.phase == "ended") {
        if (isAndroid(app_.platformName())) s.code = typed_;
    } else if (ev.phase == "submitted") {
        s.code = typed_;
        typed_.clear();
        dismissKeyboard();
        startExchange();
    }
}

void CodePanel::pressRedeem() {
    // Comes before the keyboard is dismissed, so the code is tested as the last edit left it.
    startExchange();
    dismissKeyboard();
}

void CodePanel::startExchange() {
    // The button and the keyboard's submit both end here; the pending flag makes the second of
    // them do nothing.
    if (!card_.isUpNow() || app_.state().code.empty() || isCodePending_) return;
    isCodePending_ = true;
    ApiClient& api = app_.api();
    // The wait below needs this serial to ask about this very request, besides looking at isCode.
    serial_ = api.requestPOST(api::CODE_EXCHANGE);
    // A reply with no usable result, or none in time (a transport failure), settles it too.
    waiter_.wait(
        [this, &api] { return app_.state().isCode.value_or(false) && api.settled(api::CODE_EXCHANGE, serial_); },
        [this] { resultCame(); });
}

void CodePanel::resultCame() {
    SharedState& s = app_.state();
    const std::optional<int> result = s.result;
    // Built before the resets below, which overwrite the result it is chosen by.
    AlertSpec alert = codeResultAlert(result, s.premio, s.codeTxt);
    if (result == kSuccess) {
        ++s.codeNum;
        const CampaignRecord* r = card_.record();
        // With codesLimit 3 the third success sets codeCount. Without a record the limit is 1; a
        // record with no limit gives -1, which a count rising from 0 does not meet.
        const double limit = r ? r->codesLimit.value_or(-1) : 1;
        if (s.codeNum == limit) s.codeCount = true;
    }
    // However the success alert goes, it counts as its button: the code is spent.
    auto done = [this, success = result == kSuccess](const engine::AlertEvent&) {
        // `success` is a copy, since the shared result is already reset when the player dismisses
        // the alert.
        if (success) card_.grantClose("the redeemed code");
    };
    app_.systemUi().showAlert(alert.title, alert.text, alert.buttons, done, card_.showingScope());
    // Lowered so the next exchange's wait does not end on this reply.
    s.isCode = false;
    s.result = 400;
    isCodePending_ = false;
}

} // namespace plinkora
