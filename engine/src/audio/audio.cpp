// SDL_mixer behind Audio: a process-wide device shared by every Audio (the mixer is
// global), mixer callbacks queued from the audio thread, and clock-timed completions
// for everything that is not heard.
#include "engine/audio.hpp"

#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

class AudioClip {
  public:
    std::string path;
    bool stream = false;
    std::int64_t durationMs = 0;
    std::uint64_t ownerId = 0; // the Audio that loaded it; another Audio refuses it
    // Owned by that Audio, freed by it (never through a handle that outlives it).
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
};

namespace {

constexpr int kMaxChannels = 256;
constexpr std::int64_t kNominalMs = 1000; // a clip that exists but cannot be measured here
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// What the mixer's callbacks (no user data, audio thread) hand to the frame thread:
// the mixer channel (-1 for music) and the play serial current when it ended, so an end
// that belongs to a play already replaced is recognised and dropped.
struct Bridge {
    std::mutex mutex;
    std::vector<std::pair<int, std::uint32_t>> finished;
    std::array<std::atomic<std::uint32_t>, kMaxChannels> serial{};
    std::atomic<std::uint32_t> musicSerial{0};
};

Bridge& bridge() {
    static Bridge b;
    return b;
}

void onChannelFinished(int channel) {
    Bridge& b = bridge();
    if (channel < 0 || channel >= kMaxChannels) return;
    std::lock_guard<std::mutex> lock(b.mutex);
    b.finished.emplace_back(channel, b.serial[static_cast<std::size_t>(channel)].load());
}

void onMusicFinished() {
    Bridge& b = bridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.finished.emplace_back(-1, b.musicSerial.load());
}

bool isSilentDriver(const char* name) {
    return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "disk") == 0);
}

// The mixer device, opened by the first Audio and closed by the last. At most one Audio
// plays through it (the player); the others only decode, to measure their clips. A silent
// device (the "dummy" or "disk" driver) is never closed: closing waits on its driver's
// thread for a tenth of a second, so every headless run would wait at its exit, and it
// holds nothing a later Audio or the end of the process needs released.
struct Device {
    int users = 0;
    bool opened = false;
    bool heard = false; // a real driver, not "dummy" or "disk"
    bool ownsSubsystem = false;
    const void* player = nullptr;
};

Device& device() {
    static Device d;
    return d;
}

bool openMixer() {
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 2048) != 0) return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    return true;
}

void silenceMixer() {
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

void closeDevice(Device& d) {
    if (d.opened) {
        silenceMixer();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (d.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d = Device{};
}

void acquireDevice(bool wantHeard) {
    Device& d = device();
    if (d.users++ > 0) return;
    if (d.opened) {
        // The silent device kept from an earlier user; one that wants sound tries for a
        // real device again, unless the environment names the silent driver anyway.
        if (!wantHeard || isSilentDriver(SDL_getenv("SDL_AUDIODRIVER"))) return;
        closeDevice(d);
        d.users = 1;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        d.opened = openMixer();
        d.heard = d.opened && !isSilentDriver(SDL_GetCurrentAudioDriver());
        return;
    }
    if (wantHeard && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        d.ownsSubsystem = true;
        if (openMixer()) {
            d.opened = true;
            d.heard = !isSilentDriver(SDL_GetCurrentAudioDriver());
            return;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.ownsSubsystem = false;
    }
    // Nothing to hear: the silent driver still decodes, so clip lengths are exact.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc != 0) return;
    d.ownsSubsystem = true;
    d.opened = openMixer();
    d.heard = false;
}

void releaseDevice() {
    Device& d = device();
    if (d.users == 0 || --d.users > 0) return;
    if (d.opened && !d.heard) {
        silenceMixer();
        d.player = nullptr;
        return;
    }
    closeDevice(d);
}

std::atomic<std::uint64_t> nextAudioId{1};

int toMixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

} // namespace

struct Audio::Impl {
    struct Slot {
        bool busy = false;
        bool music = false;
        bool timed = true; // ends on the clock, not by a mixer callback
        std::int64_t endsAt = kForever;
        std::uint32_t serial = 0;
        AudioHandle clip;
        AudioListener done;
    };
    struct Ready {
        AudioListener fn;
        AudioCompletion completion;
    };

    const Clock& clock;
    AudioOptions options;
    std::uint64_t id = nextAudioId++;
    bool decoding = false; // the device is open: clips are decoded and measured
    bool heard = false;    // this Audio is the device's player
    int channelCount = 32;
    std::vector<Slot> slots; // index 0 unused: channels count from 1
    std::vector<float> volumes;
    std::map<std::string, std::shared_ptr<AudioClip>> sounds, streams;
    std::vector<Ready> ready;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    Impl(const Clock& c, AudioOptions o) : clock(c), options(std::move(o)) {
        channelCount = std::clamp(options.channels, 1, kMaxChannels);
        slots.resize(static_cast<std::size_t>(channelCount) + 1);
        volumes.assign(static_cast<std::size_t>(channelCount) + 1, 1.0f);
        acquireDevice(!options.virtualOutput);
        Device& d = device();
        decoding = d.opened;
        if (d.opened && (d.heard || options.playOnSilentDriver) && !options.virtualOutput && !d.player) {
            d.player = this;
            heard = true;
            Mix_ChannelFinished(onChannelFinished);
            Mix_HookMusicFinished(onMusicFinished);
        }
        if (heard) Mix_AllocateChannels(channelCount);
    }

    ~Impl() {
        Device& d = device();
        if (heard) {
            Mix_ChannelFinished(nullptr);
            Mix_HookMusicFinished(nullptr);
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            std::lock_guard<std::mutex> lock(bridge().mutex);
            bridge().finished.clear();
            d.player = nullptr;
        }
        for (auto* cache : {&sounds, &streams}) {
            for (auto& [path, clip] : *cache)
                freeClip(*clip);
        }
        releaseDevice();
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    static void freeClip(AudioClip& c) {
        if (c.chunk) Mix_FreeChunk(c.chunk);
        if (c.music) Mix_FreeMusic(c.music);
        c.chunk = nullptr;
        c.music = nullptr;
    }

    std::filesystem::path resolve(const std::string& path) const {
        std::filesystem::path p(path);
        return p.is_absolute() || options.resourceDir.empty() ? p : options.resourceDir / p;
    }

    AudioHandle load(const std::string& path, bool stream) {
        auto& cache = stream ? streams : sounds;
        if (auto it = cache.find(path); it != cache.end()) return it->second;
        auto clip = std::make_shared<AudioClip>();
        clip->path = path;
        clip->stream = stream;
        clip->ownerId = id;
        std::error_code ec;
        std::filesystem::path file = resolve(path);
        bool present = !path.empty() && std::filesystem::is_regular_file(file, ec);
        if (!present) {
            logMissingAsset(path);
        } else if (!decoding) {
            clip->durationMs = kNominalMs;
        } else if (stream) {
            clip->music = Mix_LoadMUS(file.string().c_str());
            double secs = clip->music ? Mix_MusicDuration(clip->music) : -1.0;
            clip->durationMs = secs >= 0 ? static_cast<std::int64_t>(secs * 1000.0 + 0.5) : kNominalMs;
            if (!clip->music) logMissingAsset(path);
        } else {
            clip->chunk = Mix_LoadWAV(file.string().c_str());
            if (clip->chunk) {
                clip->durationMs = chunkMs(*clip->chunk);
            } else {
                logMissingAsset(path);
            }
        }
        cache[path] = clip;
        return clip;
    }

    static std::int64_t chunkMs(const Mix_Chunk& c) {
        int freq = 0, chans = 0;
        Uint16 fmt = 0;
        if (!Mix_QuerySpec(&freq, &fmt, &chans) || freq <= 0 || chans <= 0) return kNominalMs;
        std::int64_t frameBytes = static_cast<std::int64_t>(chans) * (SDL_AUDIO_BITSIZE(fmt) / 8);
        if (frameBytes <= 0) return kNominalMs;
        return static_cast<std::int64_t>(c.alen) * 1000 / (frameBytes * freq);
    }

    bool valid(int ch) const { return ch >= 1 && ch <= channelCount; }

    // Moves ends reported by the mixer into the ready list.
    void collectFinished() {
        if (!heard) return;
        std::vector<std::pair<int, std::uint32_t>> ends;
        {
            std::lock_guard<std::mutex> lock(bridge().mutex);
            ends.swap(bridge().finished);
        }
        for (auto [mixChannel, serial] : ends) {
            for (int ch = 1; ch <= channelCount; ++ch) {
                Slot& s = slots[static_cast<std::size_t>(ch)];
                if (!s.busy || s.timed || s.serial != serial) continue;
                if ((mixChannel < 0) != s.music) continue;
                if (mixChannel >= 0 && mixChannel != ch - 1) continue;
                finish(ch, true);
                break;
            }
        }
    }

    void collectDue() {
        std::int64_t now = clock.now();
        std::vector<std::pair<std::int64_t, int>> due;
        for (int ch = 1; ch <= channelCount; ++ch) {
            const Slot& s = slots[static_cast<std::size_t>(ch)];
            if (s.busy && s.timed && s.endsAt <= now) due.emplace_back(s.endsAt, ch);
        }
        std::sort(due.begin(), due.end());
        for (auto [at, ch] : due)
            finish(ch, true);
    }

    // Frees a channel; its completion waits in the ready list for the next pump.
    void finish(int ch, bool completed) {
        Slot& s = slots[static_cast<std::size_t>(ch)];
        if (!s.busy) return;
        if (heard && !s.timed && !completed) {
            // Halting calls the mixer's callback at once, with the serial of this play,
            // which no longer matches once the slot is reset below.
            if (s.music) {
                Mix_HaltMusic();
            } else {
                Mix_HaltChannel(ch - 1);
            }
        }
        if (s.done) ready.push_back({std::move(s.done), AudioCompletion{ch, completed}});
        std::uint32_t serial = s.serial;
        s = Slot{};
        s.serial = serial;
    }

    int lowestFree() const {
        for (int ch = 1; ch <= channelCount; ++ch) {
            if (!slots[static_cast<std::size_t>(ch)].busy) return ch;
        }
        return 0;
    }

    int play(const AudioHandle& clip, const PlayOptions& o, AudioListener done) {
        if (!clip || clip->ownerId != id) return 0;
        collectFinished();
        int ch = o.channel;
        if (ch == 0) ch = lowestFree();
        if (!valid(ch)) return 0;
        finish(ch, false);
        if (clip->stream) {
            for (int other = 1; other <= channelCount; ++other) {
                if (slots[static_cast<std::size_t>(other)].music) finish(other, false);
            }
        }

        Slot& s = slots[static_cast<std::size_t>(ch)];
        s.busy = true;
        s.music = clip->stream;
        s.clip = clip;
        s.done = std::move(done);
        int loops = o.loops < 0 ? -1 : std::min(o.loops, std::numeric_limits<int>::max() - 1);
        int fade = std::max(0, o.fadeInMs);

        bool started = false;
        if (heard && clip->stream && clip->music) {
            s.serial = ++bridge().musicSerial;
            Mix_VolumeMusic(toMixVolume(volumes[static_cast<std::size_t>(ch)]));
            // The mixer counts music plays, not repeats (0 and 1 both play once).
            started = Mix_FadeInMusic(clip->music, loops < 0 ? -1 : loops + 1, fade) == 0;
        } else if (heard && clip->chunk) {
            s.serial = ++bridge().serial[static_cast<std::size_t>(ch - 1)];
            Mix_Volume(ch - 1, toMixVolume(volumes[static_cast<std::size_t>(ch)]));
            started = Mix_FadeInChannel(ch - 1, clip->chunk, loops, fade) >= 0;
        }
        s.timed = !started;
        if (s.timed) {
            std::int64_t plays = std::int64_t(loops) + 1;
            bool endless = loops < 0 || (clip->durationMs > 0 && plays > (kForever - clock.now()) / clip->durationMs);
            s.endsAt = endless ? kForever : clock.now() + clip->durationMs * plays;
        }
        return ch;
    }

    // Taken one at a time, so a completion that throws (caught by the frame loop) leaves
    // the rest for the next pump; ends caused by a completion wait for the next pump too.
    void deliver() {
        std::weak_ptr<bool> guard = alive;
        for (std::size_t n = ready.size(); n > 0 && !ready.empty(); --n) {
            Ready r = std::move(ready.front());
            ready.erase(ready.begin());
            if (r.fn) r.fn(r.completion);
            if (guard.expired()) return;
        }
    }
};

Audio::Audio(const Clock& clock, AudioOptions options) : impl_(std::make_unique<Impl>(clock, std::move(options))) {}
Audio::~Audio() = default;

bool Audio::realOutput() const { return impl_->heard; }
int Audio::channels() const { return impl_->channelCount; }

AudioHandle Audio::loadSound(const std::string& path) { return impl_->load(path, false); }
AudioHandle Audio::loadStream(const std::string& path) { return impl_->load(path, true); }

std::int64_t Audio::durationMs(const AudioHandle& clip) const { return clip ? clip->durationMs : 0; }

int Audio::play(const AudioHandle& clip, const PlayOptions& options) { return impl_->play(clip, options, {}); }

int Audio::play(const AudioHandle& clip, const PlayOptions& options, AudioListener onComplete, Scope& owner) {
    return impl_->play(clip, options, onComplete ? owner.bind<const AudioCompletion&>(std::move(onComplete)) : nullptr);
}

void Audio::stop(int channel) {
    impl_->collectFinished();
    if (channel == 0) {
        for (int ch = 1; ch <= impl_->channelCount; ++ch)
            impl_->finish(ch, false);
    } else if (impl_->valid(channel)) {
        impl_->finish(channel, false);
    }
}

bool Audio::playing(int channel) const {
    impl_->collectFinished();
    return impl_->valid(channel) && impl_->slots[static_cast<std::size_t>(channel)].busy;
}

int Audio::freeChannel() const {
    impl_->collectFinished();
    return impl_->lowestFree();
}

void Audio::setVolume(float volume, int channel) {
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    auto apply = [&](int ch) {
        impl_->volumes[static_cast<std::size_t>(ch)] = volume;
        if (!impl_->heard) return;
        if (impl_->slots[static_cast<std::size_t>(ch)].music) Mix_VolumeMusic(toMixVolume(volume));
        Mix_Volume(ch - 1, toMixVolume(volume));
    };
    if (channel == 0) {
        for (int ch = 1; ch <= impl_->channelCount; ++ch)
            apply(ch);
        if (impl_->heard) Mix_VolumeMusic(toMixVolume(volume));
    } else if (impl_->valid(channel)) {
        apply(channel);
    }
}

float Audio::volume(int channel) const {
    return impl_->valid(channel) ? impl_->volumes[static_cast<std::size_t>(channel)] : 0.0f;
}

void Audio::pump() {
    impl_->collectFinished();
    impl_->collectDue();
    impl_->deliver();
}

ListenerId Audio::hookInto(Engine& engine, Scope& owner) {
    return engine.addFrameHook(
        FramePhase::timers,
        [w = std::weak_ptr<bool>(impl_->alive), this] {
            if (!w.expired()) pump();
        },
        owner);
}

std::size_t Audio::dropUnused() {
    std::size_t dropped = 0;
    for (auto* cache : {&impl_->sounds, &impl_->streams}) {
        for (auto it = cache->begin(); it != cache->end();) {
            if (it->second.use_count() == 1) {
                Impl::freeClip(*it->second);
                it = cache->erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

std::size_t Audio::cachedCount() const { return impl_->sounds.size() + impl_->streams.size(); }

} // namespace engine
