// The instructions pager.
#include "app/screens/menus/slide_view.hpp"

#include "engine/shapes.hpp"

namespace plinkora {
namespace {
// Layout, as fractions of the content area.
constexpr float kPageW = 0.9f, kPageH = 0.7f, kPageY = 0.53f;
// The marker's height on screen is a fraction of the content area, but its width and depth are in
// content units and do not scale with the view.
constexpr float kMarkerY = 0.935f, kMarkerW = 80, kMarkerH = 14;
} // namespace

// Builds the pager on page 1, with the other pages waiting off the right side. The touch listeners
// capture this object's address, so it must stay in place for as long as the owner scope keeps
// them registered.
SlideView::SlideView(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, Look look)
    : engine_(engine), owner_(owner) {
    const float W = engine.viewWidth(), H = engine.viewHeight();
    group_ = engine::addGroup(&parent);
    group_->setName("slide_view");
    auto touch = [this](const engine::TouchEvent& ev) { return onTouch(ev); };
    // The group holds the touch focus; the background and the pages are where a touch lands.
    group_->addTouchListener(touch, owner);
    // Covers the whole view, so a drag can also start beside or below a page.
    auto bg = engine::addRect(group_.get(), W / 2, H / 2, W, H);
    bg->setFill(look.background);
    bg->setName("slide_background");
    bg->addTouchListener(touch, owner);
    for (std::size_t i = 0; i < look.pages.size(); ++i) {
        const Picture& p = look.pages[i];
        engine::DisplayPtr page = engine.addImage(group_.get(), p.name, W * kPageW, H * kPageH, p.base);
        if (!page) {
            // Not even the game's own page: an empty card keeps the count and the swipe.
            auto card = engine::addRoundedRect(group_.get(), 0, 0, W * kPageW, H * kPageH, 20);
            card->setFill(1, 1, 1, 0.15f);
            page = card;
        }
        page->setName("page_" + std::to_string(i + 1));
        // With a view 320 wide, page 1 is centred at x = 160 and the later pages share the resting
        // place at x = 500.
        page->setPosition(i == 0 ? centreX() : rightRestX(), H * kPageY);
        page->addTouchListener(touch, owner);
        pages_.push_back(page);
    }
    for (std::size_t i = 0; i < look.markers.size(); ++i) {
        // Markers go into the parent, not the group, and get no touch listener.
        auto m = engine.addImage(&parent, look.markers[i], kMarkerW, kMarkerH);
        if (m) {
            m->setPosition(W / 2, H * kMarkerY);
            m->setName("indicator_" + std::to_string(i + 1));
        }
        // Stored even when null, so that index i keeps standing for page i + 1; the code that
        // reads the markers checks for null.
        markers_.push_back(m);
    }
    setSlideNumber();
}

float SlideView::centreX() const { return engine_.viewWidth() / 2; }
// Centre of a page parked on the right. At width 320 it is 480 + 20 = 500, and the page, 288 wide,
// starts at 356, outside the view.
float SlideView::rightRestX() const { return engine_.viewWidth() * 1.5f + kRestGap; }
// Mirror of the right resting place: at width 320 it is -180, and the page's right edge ends at
// -36.
float SlideView::leftRestX() const { return -(engine_.viewWidth() / 2 + kRestGap); }

// Null for numbers outside 1 to pageCount lets callers ask for the neighbours of the first and
// last page without checking the ends themselves.
engine::DisplayObject* SlideView::page(int n) const {
    return n >= 1 && n <= pageCount() ? pages_[static_cast<std::size_t>(n - 1)].get() : nullptr;
}

int SlideView::shownMarker() const {
    for (std::size_t i = 0; i < markers_.size(); ++i)
        if (markers_[i] && markers_[i]->visible()) return static_cast<int>(i + 1);
    return 0;
}

// Turns one touch into a page turn or a snap back. Moves and releases count only after a began
// phase has set focused_. It returns true in all cases.
bool SlideView::onTouch(const engine::TouchEvent& ev) {
    switch (ev.phase) {
    case engine::TouchPhase::began:
        // The rest of the touch comes here wherever the finger goes.
        engine_.setFocus(group_, ev.id);
        focused_ = true;
        startX_ = lastX_ = ev.x;
        break;
    case engine::TouchPhase::moved: {
        if (!focused_) break;
        // lastSlide_ holds the latest transition that slide started; it is cancelled so that it
        // stops setting its page's x during the drag.
        engine_.transitions().cancel(lastSlide_);
        // The step since the previous event, added to the neighbours; startX_ stays untouched so
        // the release can measure the whole drag.
        const float dx = ev.x - lastX_;
        lastX_ = ev.x;
        // Only the neighbours follow the finger; the current page waits for the release.
        for (const int n : {current_ - 1, current_ + 1})
            if (auto* p = page(n)) p->setX(p->x() + dx);
        break;
    }
    case engine::TouchPhase::ended:
    case engine::TouchPhase::cancelled: {
        if (!focused_) break;
        // Negative means a drag to the left. -41 turns forward, -40 snaps back, and on the last
        // page a longer drag to the left snaps back too.
        const float drag = ev.x - startX_;
        if (drag < -kTurnDistance && current_ < pageCount())
            forward();
        else if (drag > kTurnDistance && current_ > 1)
            back();
        else
            snapBack();
        // A cancelled touch has already passed through the turn decision above, so this slides the
        // pages to rest around whichever page is current now.
        if (ev.phase == engine::TouchPhase::cancelled) snapBack();
        engine_.setFocus(nullptr, ev.id);
        focused_ = false;
        break;
    }
    }
    return true;
}

// Starts a timed move of page n, ignoring numbers without a page. The check must come before
// pages_ is indexed, since n may be 0 or pageCount + 1.
void SlideView::slide(int n, float x) {
    if (page(n) == nullptr) return;
    engine::TransitionParams t;
    t.time = kSlideMs;
    t.easing = engine::Easing::outExpo;
    t.x = x;
    lastSlide_ = engine_.transitions().to(pages_[static_cast<std::size_t>(n - 1)], t, owner_);
}

// Jumps without a transition, for a page that is out of sight.
void SlideView::place(int n, float x) {
    if (auto* p = page(n)) p->setX(x);
}

// The caller has checked that a next page exists. Both slides use the old current_, so the
// increment has to follow them. The new right neighbour is then put at its resting place, because
// an earlier drag may have left it elsewhere.
void SlideView::forward() {
    slide(current_, leftRestX());
    slide(current_ + 1, centreX());
    ++current_;
    place(current_ + 1, rightRestX());
    setSlideNumber();
}

// Mirror of forward. The final place matters: at width 320, a drag of -60 on page 2 moves page 1
// from -180 to -240, and turning to page 3 leaves it there. Going back to page 2 returns it to
// -180 as the left neighbour.
void SlideView::back() {
    slide(current_, rightRestX());
    slide(current_ - 1, centreX());
    --current_;
    place(current_ - 1, leftRestX());
    setSlideNumber();
}

// Sends the current page and both neighbours to their resting places; at either end the missing
// neighbour is skipped by slide.
void SlideView::snapBack() {
    slide(current_, centreX());
    slide(current_ - 1, leftRestX());
    slide(current_ + 1, rightRestX());
}

// Shows the marker numbered current_ and hides the rest, so it must run after each change of
// current_.
void SlideView::setSlideNumber() {
    for (std::size_t i = 0; i < markers_.size(); ++i)
        if (markers_[i]) markers_[i]->setVisible(static_cast<int>(i + 1) == current_);
}

} // namespace plinkora
