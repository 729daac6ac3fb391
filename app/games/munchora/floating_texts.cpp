// Feedback texts and the round title: three chained motions, then removal.
#include "app/games/munchora/floating_texts.hpp"

#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include <algorithm>

namespace plinkora::munchora {

namespace {

engine::Color colourNamed(std::string_view name) {
    if (name == "red") return {1, 0, 0};
    if (name == "green") return {0, 0.9f, 0};
    if (name == "yell") return {1, 1, 0};
    return {1, 1, 1};
}

} // namespace

void FloatingTexts::setGroup(const engine::GroupPtr& group, engine::Scope& owner) {
    group_ = group;
    owner_ = &owner;
    ownerToken_ = owner.token();
}

engine::Scope* FloatingTexts::owner() const { return ownerToken_.alive() ? owner_ : nullptr; }

void FloatingTexts::newTitle(const std::string& text, float x, float y, float fontSize) {
    auto group = group_.lock();
    if (!group) return;
    // The copy lies a twelfth of the size off (2 units at 24): the condensed face that stands in
    // for the heavy display face has thin strokes, and 4 units read as a second title.
    const float off = fontSize / 12;
    auto shadow = engine_.addText(group.get(), {text, kFont, fontSize}, x + off, y + off);
    shadow->setFill(0, 0, 0);
    auto title = engine_.addText(group.get(), {text, kFont, fontSize}, x, y);
    title->setFill(1, 1, 1);
    title_ = title;
    titleShadow_ = shadow;
}

void FloatingTexts::deleteTitle() {
    engine::Scope* scope = owner();
    if (!scope) return;
    for (const auto& weak : {title_, titleShadow_}) {
        auto t = weak.lock();
        if (!t) continue;
        engine::TransitionParams p;
        p.time = kTitleFadeMs;
        p.alpha = 0;
        p.onComplete = [](engine::DisplayObject& o) { o.removeSelf(); };
        engine_.transitions().to(t, p, *scope);
    }
}

void FloatingTexts::newText(const std::string& text, float x, float y, float settleY, float fontSize, float rise,
                            std::string_view colour) {
    auto group = group_.lock();
    engine::Scope* scope = owner();
    if (!group || !scope) return;
    auto t = engine_.addText(group.get(), {text, kFont, fontSize}, x, y);
    t->setFill(colourNamed(colour));
    std::erase_if(text_, [](const std::weak_ptr<engine::Text>& w) { return w.expired() || w.lock()->removed(); });
    text_.push_back(t);

    // The three phases are laid out at once, each after the last one's nominal end, so a text
    // lives 600 ms whatever the frames; each starts from where the one before left it.
    engine::Transitions& tr = engine_.transitions();
    engine::TransitionParams settle;
    settle.time = kSettleMs;
    settle.y = settleY;
    tr.to(t, settle, *scope);
    engine::TransitionParams dip;
    dip.delay = kSettleMs;
    dip.time = kDipMs;
    dip.y = settleY + 10;
    tr.to(t, dip, *scope);
    engine::TransitionParams fade;
    fade.delay = kSettleMs + kDipMs;
    fade.time = kRiseMs;
    fade.y = settleY - rise;
    fade.alpha = 0;
    fade.onComplete = [](engine::DisplayObject& o) { o.removeSelf(); };
    tr.to(t, fade, *scope);
}

std::vector<std::shared_ptr<engine::Text>> FloatingTexts::running() const {
    std::vector<std::shared_ptr<engine::Text>> out;
    for (const auto& w : text_)
        if (auto t = w.lock(); t && !t->removed()) out.push_back(std::move(t));
    return out;
}

} // namespace plinkora::munchora
