// The final game-over overlay.
#include "app/overlays/final_game_over.hpp"

#include "app/core/app.hpp"
#include "app/core/skin_game.hpp"
#include "app/ui/picture_resolver.hpp"
#include "app/ui/ui_colors.hpp"

namespace plinkora {

namespace {
// Pictures: the campaign's whenever a sponsored campaign is current (each falls back to the
// game's own when its file is missing).
constexpr const char* kPanelKey = "UISharesBackground_";
constexpr const char* kLogoKey = "UIMainMenuSceneLogo_";
constexpr const char* kButtonKey = "UIEndGameGiveUp_";
constexpr const char* kButtonPressedKey = "UIEndGameGiveUpPressed_";
constexpr const char* kPanel = "/overlay/4_game_over_share_and_buy/paused_base@2x.png";
constexpr const char* kLogo = "/overlay/1_menu/logo.png";
constexpr const char* kButton = "/overlay/4_game_over_share_and_buy/outline_button_normal@2x.png";
constexpr const char* kButtonPressed = "/overlay/4_game_over_share_and_buy/outline_button_pressed@2x.png";

constexpr const char* kPlayAgainCounter = "Volver a Jugar Final";
constexpr const char* kGiveUpCounter = "Rendirme Final";
constexpr int kToastMs = 1500;

// The title's blue outside a sponsored campaign.
constexpr engine::Color kTitleBlue{0.05f, 0.49f, 0.8f, 1};

// Layout: the panel (296 x 440 units) centred; rows by their offset from the screen's middle.
constexpr float kPanelW = 296, kPanelH = 440;
// Measured from the panel's centre, whose edges lie at -220 and 220. Play again covers 27 to 77
// and give up 103 to 153 (each 50 high), which leaves 26 units between them and 67 below.
constexpr float kRowTitle = -158, kRowLogo = -62, kRowPlayAgain = 52, kRowGiveUp = 128;
constexpr float kLogoW = 180, kLogoH = 53;
constexpr float kButtonW = 230, kButtonH = 50;
} // namespace

// Runs before buildView on each showing. The flag copied here is what press() later consults to
// decide whether give up may end without a reply.
void FinalGameOver::onShowWill() {
    const RoundParams p = RoundParams::fromScene(params());
    app_.state().isConnect = p.isConnected;
}

// The busy veil is added last, after the buttons it has to cover. The pictures and the title may
// come back null, so each is checked before it is named.
void FinalGameOver::buildView() {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight(), mid = H / 2;
    const bool campaign = sponsored();

    fullScreenRect({0, 0, 0, 1}, 0.75f)->setName("final_veil");
    if (auto panel = picture(campaign, kPanelKey, kPanel, kPanelW, kPanelH, W / 2, mid)) panel->setName("final_panel");

    // gameId() answers "munchora" for a missing or unknown game, so the time title is also the
    // fallback.
    const std::string title = gameId() == "munchora" ? kTitleTime : kTitleLives;
    if (auto t = caption(title, CaptionStyle{font::black, 23, kTitleBlue, kPanelW - 50}, W / 2, mid + kRowTitle)) {
        t->setName("final_title");
        if (campaign)
            if (auto paint = getGradientColor(app_.files(), app_.state(), skin::UIThirdColor)) t->setFill(*paint);
    }
    if (auto logo = picture(campaign, kLogoKey, kLogo, kLogoW, kLogoH, W / 2, mid + kRowLogo))
        logo->setName("final_logo");

    playAgain_ = addEndButton("final_play_again", kPlayAgain, mid + kRowPlayAgain);
    giveUp_ = addEndButton("final_give_up", kGiveUp, mid + kRowGiveUp);
    addBusyVeil();
}

engine::ButtonPtr FinalGameOver::addEndButton(const std::string& id, const std::string& label, float y) {
    engine::Engine& e = app_.engine();
    const bool campaign = sponsored();
    // One look for both buttons; a campaign's downloaded pair is used only when both are there.
    const Picture normal = resolvePicture(e, campaign ? downloaded(kButtonKey) : "", builtIn(kButton));
    const Picture over = resolvePicture(e, campaign ? downloaded(kButtonPressedKey) : "", builtIn(kButtonPressed));
    // ButtonOptions has a single base for both files, so the two pictures must come from the same
    // place. If the normal one was downloaded and the pressed one was not, the bases differ and
    // both return to the built-in files.
    const bool pair = normal.base == over.base;
    engine::ButtonOptions b;
    b.id = id;
    b.defaultFile = pair ? normal.name : builtIn(kButton);
    b.overFile = pair ? over.name : builtIn(kButtonPressed);
    b.base = pair ? normal.base : engine::ImageBase::resource;
    b.width = kButtonW;
    b.height = kButtonH;
    b.label = label;
    b.font = font::black;
    b.fontSize = 18;
    b.labelColorDefault = b.labelColorOver = {1, 1, 1, 1};
    b.fillDefault = ui_color::veil; // drawn when the pictures are missing
    // The label alone decides the action: text equal to kPlayAgain means play again, and any other
    // label means give up.
    const EndButton which = label == kPlayAgain ? EndButton::playAgain : EndButton::giveUp;
    b.onRelease = [this, which](engine::Button&, const engine::TouchEvent&) { press(which); };
    return engine::addButton(e, &view(), b, e.viewWidth() / 2, y);
}

// Buttons go dead before the send starts, and a press during a running send or while closing is
// dropped, so one showing cannot send twice at once.
void FinalGameOver::press(EndButton which) {
    if (!isUp() || sendUnderWay()) return;
    enableButtons(false);
    FinishSend spec;
    spec.button = which;
    spec.toastMs = kToastMs;
    if (which == EndButton::playAgain) {
        spec.counter = kPlayAgainCounter;
    } else {
        spec.counter = kGiveUpCounter;
        // Opened offline (practice), give up does not wait for the reply.
        SharedState& s = app_.state();
        // The flag is read when the wait evaluates this condition, not at the press. The score
        // request is issued either way.
        spec.endsWithoutReply = [&s] { return s.isConnect == false; };
    }
    // The callback runs only when the send fails, so the player can try again. On success the
    // overlay leaves with its buttons still disabled.
    finishGameSend(std::move(spec), [this] { enableButtons(true); });
}

// Tolerates buttons that have not been built.
void FinalGameOver::enableButtons(bool on) {
    for (const auto& b : {playAgain_, giveUp_})
        if (b) b->setEnabled(on);
}

} // namespace plinkora
