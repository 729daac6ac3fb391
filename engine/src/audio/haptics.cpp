// SDL haptics behind Haptics: the subsystem and the device are opened on the first
// vibration only, so a run that never vibrates never touches them.
#include "engine/haptics.hpp"

#include <SDL.h>

namespace engine {

namespace {
constexpr float kStrength = 0.75f;
constexpr Uint32 kRumbleMs = 400;
} // namespace

struct Haptics::Impl {
    bool useDevice = true;
    bool tried = false;
    bool ownsSubsystem = false;
    SDL_Haptic* device = nullptr;

    void open() {
        tried = true;
        if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
            if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
            ownsSubsystem = true;
        }
        if (SDL_NumHaptics() <= 0) return;
        device = SDL_HapticOpen(0);
        if (device && (SDL_HapticRumbleSupported(device) != SDL_TRUE || SDL_HapticRumbleInit(device) != 0)) {
            SDL_HapticClose(device);
            device = nullptr;
        }
    }

    ~Impl() {
        if (device) SDL_HapticClose(device);
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
};

Haptics::Haptics(bool useDevice) : impl_(std::make_unique<Impl>()) { impl_->useDevice = useDevice; }
Haptics::~Haptics() = default;

void Haptics::vibrate() {
    ++count_;
    if (!impl_->useDevice) return;
    if (!impl_->tried) impl_->open();
    if (impl_->device) SDL_HapticRumblePlay(impl_->device, kStrength, kRumbleMs);
}

bool Haptics::hasDevice() const { return impl_->device != nullptr; }

} // namespace engine
