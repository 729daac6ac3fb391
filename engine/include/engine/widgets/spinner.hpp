// The activity spinner: a picture turned by a fixed step at a fixed interval while it runs.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <memory>
#include <string>

namespace engine {

struct SpinnerOptions {
    std::string id;
    std::string file = "widget-spinner.png"; // drawn when the picture is missing
    ImageBase base = ImageBase::resource;
    float width = 80, height = 80;
    float deltaAngle = 30;   // degrees per step
    int incrementEvery = 50; // ms per step
};

class Spinner : public Group {
  public:
    Spinner(Engine& engine, SpinnerOptions opts);
    ~Spinner() override;
    void start();
    void stop(); // keeps the angle reached
    bool spinning() const { return static_cast<bool>(timer_); }
    // The turning part (its rotation is the spinner's angle).
    DisplayObject& face() const { return *face_; }

  private:
    Engine& engine_;
    SpinnerOptions opts_;
    DisplayPtr face_;
    TimerId timer_;
    Scope scope_;
};

using SpinnerPtr = std::shared_ptr<Spinner>;

// Creates a stopped spinner centred on (x, y), inserted into `parent` when given.
SpinnerPtr addSpinner(Engine& engine, Group* parent, SpinnerOptions opts = {}, float x = 0, float y = 0);

} // namespace engine
