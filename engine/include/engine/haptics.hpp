// Device vibration through SDL haptics where a rumble device exists; every request is
// counted, so tests and headless runs can see it.
#pragma once

#include <memory>

namespace engine {

class Haptics {
  public:
    // With useDevice false (headless runs, tests) nothing is opened; vibrate() only counts.
    explicit Haptics(bool useDevice = true);
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    // A short rumble; the first call opens the first haptic device, if there is one.
    void vibrate();
    int vibrateCount() const { return count_; }
    // True once a rumble device was opened.
    bool hasDevice() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    int count_ = 0;
};

} // namespace engine
