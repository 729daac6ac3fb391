// Transitions move an object's properties towards target values (or in from start
// values) over a time, after a delay, along an easing curve. Several may run on one
// object; later ones are applied later in the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Clock;
class DisplayObject;
class Scope;

enum class Easing {
    linear,
    inQuad,
    outQuad,
    inOutQuad,
    inCubic,
    outCubic,
    inOutCubic,
    inQuart,
    outQuart,
    inOutQuart,
    inExpo,
    outExpo,
    inOutExpo,
    inSine,
    outSine,
    inOutSine,
};
// Eased progress for t in [0, 1]; exactly 0 at 0 and 1 at 1 for every curve.
float ease(Easing e, float t);

struct TransitionId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TransitionId&) const = default;
};

struct TransitionParams {
    std::int64_t time = 500; // ms
    std::int64_t delay = 0;  // ms before it starts
    Easing easing = Easing::linear;
    std::optional<float> x, y, xScale, yScale, rotation, alpha, width, height;
    std::function<void(DisplayObject&)> onStart;    // once, when the delay has passed
    std::function<void(DisplayObject&)> onComplete; // once, after the end values are set
};

class Transitions {
  public:
    explicit Transitions(const Clock& clock);
    ~Transitions();
    Transitions(const Transitions&) = delete;
    Transitions& operator=(const Transitions&) = delete;

    // Animates from the values the object has when it starts to the given ones.
    // The owner's end cancels it (no callback runs).
    TransitionId to(const std::shared_ptr<DisplayObject>& obj, TransitionParams p, Scope& owner);
    // Sets the given values at once and animates back to the values the object had here.
    TransitionId from(const std::shared_ptr<DisplayObject>& obj, TransitionParams p, Scope& owner);
    // Cancelling calls no callback; safe twice, after the end and inside callbacks.
    void cancel(TransitionId id);
    void cancelAll(const DisplayObject* obj);
    void cancelAll();
    bool active(TransitionId id) const;
    std::size_t count() const { return items_.size(); }

    // Advances every transition to the clock's now(); once per frame. Transitions whose
    // object was removed or destroyed are dropped without callbacks.
    void update();

  private:
    struct Item {
        std::weak_ptr<DisplayObject> obj;
        const DisplayObject* raw;
        TransitionParams p;
        bool reverse;
        std::int64_t begin;
        bool started = false;
        std::vector<std::optional<float>> startVals, endVals; // per animated property
        std::vector<std::optional<float>> fromEnd;            // from(): the values to return to
    };
    TransitionId add(const std::shared_ptr<DisplayObject>& obj, TransitionParams p, bool reverse, Scope& owner);
    const Clock& clock_;
    std::map<std::uint64_t, Item> items_;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<bool> alive_;
};

} // namespace engine
