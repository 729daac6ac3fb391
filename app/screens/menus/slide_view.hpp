// The instructions pager (`slideView`): pages side by side, one at the centre, swiped one
// at a time with a 400 ms out-exponential slide; a drag of more than 40 units turns the
// page where there is one to turn to, anything less snaps back. Five indicator marks show
// which page is current. Built into a screen's view; it goes with the screen.
#pragma once

#include "app/ui/picture_resolver.hpp"

#include "engine/engine.hpp"
#include "engine/image.hpp"
#include "engine/scope.hpp"
#include "engine/transitions.hpp"

#include <string>
#include <vector>

namespace plinkora {

class SlideView {
  public:
    static constexpr float kTurnDistance = 40;
    static constexpr float kRestGap = 20;
    static constexpr std::int64_t kSlideMs = 400;

    struct Look {
        std::vector<Picture> pages;       // in order
        std::vector<std::string> markers; // indicator pictures, one per page
        engine::Paint background;
    };

    // `new`: the background and the pages into a group of `parent`, the indicator above it,
    // on page 1.
    SlideView(engine::Engine& engine, engine::Group& parent, engine::Scope& owner, Look look);

    int current() const { return current_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Page n (from 1), or null.
    engine::DisplayObject* page(int n) const;
    // The shown indicator mark (from 1), 0 when none is.
    int shownMarker() const;
    const engine::GroupPtr& group() const { return group_; }

    float centreX() const;
    float rightRestX() const;
    float leftRestX() const;

  private:
    bool onTouch(const engine::TouchEvent& ev);
    void forward();
    void back();
    void snapBack();
    void slide(int n, float x);
    void place(int n, float x);
    void setSlideNumber();

    engine::Engine& engine_;
    engine::Scope& owner_;
    engine::GroupPtr group_;
    std::vector<engine::DisplayPtr> pages_;
    std::vector<engine::ImagePtr> markers_;
    int current_ = 1;
    float startX_ = 0, lastX_ = 0;
    bool focused_ = false;
    engine::TransitionId lastSlide_;
};

} // namespace plinkora
