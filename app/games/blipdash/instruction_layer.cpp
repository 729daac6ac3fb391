// The instruction layer.
#include "app/games/blipdash/instruction_layer.hpp"

#include <array>

namespace plinkora::blipdash {

namespace {

// The sheet is a grid of 290-unit frames, 2030 / 290 = 7 across and 580 / 290 = 2 down, which
// gives the 14 frames; a new picture must keep these numbers in step. At scale 0.45 the hand is
// drawn 130.5 units wide.
constexpr float kHandFrame = 290, kHandSheetW = 2030, kHandSheetH = 580, kHandScale = 0.45f;
constexpr int kHandFrames = 14, kHandLoopMs = 1000;
constexpr float kTextX = 0.5f, kTextY = 0.45f, kTextSize = 17;

struct Point {
    float x, y; // of W and of H
};
// The hand starts at the first point and runs through the others, back to the first.
constexpr std::array<Point, 5> kHandPath = {
    {{0.25f, 0.7f}, {0.8f, 0.75f}, {0.25f, 0.8f}, {0.8f, 0.75f}, {0.25f, 0.7f}}};

} // namespace

void InstructionLayer::show(const std::string& font, const InstructionShadow& shadow) {
    const float W = engine_.viewWidth(), H = engine_.viewHeight();
    engine::SheetLayout layout;
    layout.frameW = kHandFrame;
    layout.frameH = kHandFrame;
    layout.numFrames = kHandFrames;
    layout.sheetW = kHandSheetW;
    layout.sheetH = kHandSheetH;
    sheet_ = engine_.loadImageSheet(kHandSheet, layout);
    shown_ = true;
    listenerInit();

    engine::TextOptions o;
    o.text = kInstructionText;
    o.font = font;
    o.align = engine::TextAlign::center;
    o.size = shadow.size;
    shadow_ = engine_.addText(&parent_, o, (kTextX + shadow.dx) * W, (kTextY + shadow.dy) * H);
    if (shadow_) {
        shadow_->setFill(0, 0, 0, 1);
        shadow_->setAlpha(shadow.alpha);
        shadow_->setName("instruction_shadow");
    }
    // Only the size changes here, so the text and its shadow share words, font and alignment. The
    // shadow is added first and so lies beneath.
    o.size = kTextSize;
    text_ = engine_.addText(&parent_, o, kTextX * W, kTextY * H);
    if (text_) text_->setName("instruction_text");
}

// Runs from show() and again after each full loop, so it first drops the previous move and hand.
// Without a sheet hand_ stays null, no leg starts, and remove() skips the missing hand.
void InstructionLayer::listenerInit() {
    engine_.transitions().cancel(move_);
    if (hand_) hand_->removeSelf();
    hand_.reset();
    if (!sheet_) return;
    engine::SpriteSequence demo;
    demo.name = "demo";
    demo.start = 1;
    demo.count = kHandFrames;
    demo.time = kHandLoopMs;
    demo.loopCount = 0;
    hand_ = engine_.addSprite(&parent_, sheet_, {demo});
    hand_->setName("instruction_hand");
    hand_->setScale(kHandScale, kHandScale);
    hand_->setPosition(kHandPath[0].x * engine_.viewWidth(), kHandPath[0].y * engine_.viewHeight());
    hand_->setSequence("demo");
    hand_->play();
    leg(1);
}

// Moves the hand to point n and, on arrival, calls itself with n + 1. Legs 1 to 4 take 1500 ms
// each, 6 s a loop; n = 5 equals the path's size, so the loop restarts with a new hand instead of
// reading past the end.
void InstructionLayer::leg(int n) {
    if (!hand_) return;
    if (n == static_cast<int>(kHandPath.size())) {
        listenerInit();
        return;
    }
    engine::TransitionParams p;
    p.time = kHandLegMs;
    p.x = kHandPath[static_cast<std::size_t>(n)].x * engine_.viewWidth();
    p.y = kHandPath[static_cast<std::size_t>(n)].y * engine_.viewHeight();
    p.onComplete = [this, n](engine::DisplayObject&) { leg(n + 1); };
    move_ = engine_.transitions().to(hand_, std::move(p), owner_);
}

void InstructionLayer::remove() {
    if (!shown_) return;
    shown_ = false;
    // Cancelled before the fades start: a fourth leg ending during them would run listenerInit()
    // and put up a new hand that nothing fades.
    engine_.transitions().cancel(move_);
    move_ = {};
    for (const engine::DisplayPtr& o : std::array<engine::DisplayPtr, 3>{hand_, text_, shadow_}) {
        if (!o) continue;
        engine::TransitionParams p;
        p.time = kInstructionFadeMs;
        p.alpha = 0;
        p.onComplete = [](engine::DisplayObject& d) { d.removeSelf(); };
        engine_.transitions().to(o, std::move(p), owner_);
    }
}

} // namespace plinkora::blipdash
