// The activity indicator: a small spinning panel in the middle of the screen over a
// clear veil that swallows every touch while it shows (key events pass).
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"
#include "engine/widgets/spinner.hpp"

#include <memory>

namespace engine {

class ActivityIndicator {
  public:
    ActivityIndicator(Engine& engine, Group& layer);
    ~ActivityIndicator();
    ActivityIndicator(const ActivityIndicator&) = delete;
    ActivityIndicator& operator=(const ActivityIndicator&) = delete;

    void show();
    void hide();
    bool shown() const { return view_->visible(); }
    Group& view() { return *view_; }

  private:
    Scope scope_;
    GroupPtr view_;
    SpinnerPtr spinner_;
};

} // namespace engine
