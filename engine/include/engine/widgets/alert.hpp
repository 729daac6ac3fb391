// Alerts drawn by the engine: a title, a text and one to three buttons over a veil that
// takes every touch. Raised alerts queue and show one after another; the frame loop runs
// on beneath them and the button pressed comes back through the completion.
#pragma once

#include "engine/engine.hpp"
#include "engine/group.hpp"
#include "engine/scope.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AlertId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const AlertId&) const = default;
};

struct AlertEvent {
    AlertId id;
    int index = 0;          // the button pressed, from 1 (0 when cancelled)
    std::string button;     // its label
    bool cancelled = false; // taken away by cancel()
};

struct AlertInfo {
    AlertId id;
    std::string title, text;
    std::vector<std::string> buttons;
};

class Alerts {
  public:
    // Alerts are drawn into `layer`, which the owner keeps above everything else.
    Alerts(Engine& engine, Group& layer);
    ~Alerts();
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    // Raises an alert (buttons beyond three are dropped; none gives "OK"). It shows at once
    // when no other is up, else after those raised before it. The owner's end takes it away
    // without calling back (a scene's alert goes with the scene).
    AlertId show(std::string title, std::string text, std::vector<std::string> buttons,
                 std::function<void(const AlertEvent&)> onComplete, Scope& owner);
    // Takes an alert away, shown or waiting; its completion sees `cancelled`. Safe twice.
    void cancel(AlertId id);

    // The alert up, if any, and how many wait behind it.
    std::optional<AlertInfo> current() const;
    std::size_t waiting() const;
    std::vector<AlertInfo> all() const; // the one up first
    // Presses a button of the alert up, as a touch on it would; false when there is none.
    bool press(const std::string& label);
    bool pressIndex(int index);

    struct State;

  private:
    std::shared_ptr<State> st_;
};

} // namespace engine
