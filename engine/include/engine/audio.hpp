// Music and sound effects over SDL_mixer: one streamed music track, numbered effect
// channels, completions delivered on the frame thread. Without an audio device every
// call still works and completions fire when the engine clock reaches the sound's end.
#pragma once

#include "engine/listener_id.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Clock;
class Engine;
class Scope;

// A loaded sound or music stream, shared by the cache and whatever plays it.
class AudioClip;
using AudioHandle = std::shared_ptr<const AudioClip>;

struct AudioOptions {
    std::filesystem::path resourceDir; // relative paths are looked up here
    // Plays nothing and times completions on the clock (headless runs, tests). Also
    // chosen when SDL's audio driver is "dummy" or "disk", or when no device opens.
    bool virtualOutput = false;
    // Test tooling: plays through the mixer even on the silent driver, so the mixer's
    // own end callbacks run (in real time).
    bool playOnSilentDriver = false;
    int channels = 32;
};

struct AudioCompletion {
    int channel = 0;
    bool completed = false; // false when stopped or replaced before its end
};
using AudioListener = std::function<void(const AudioCompletion&)>;

struct PlayOptions {
    int channel = 0; // 1..channels; 0 = the lowest free channel
    int loops = 0;   // extra repeats after the first play; -1 repeats for ever
    int fadeInMs = 0;
};

class Audio {
  public:
    Audio(const Clock& clock, AudioOptions options = {});
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // True when sounds go through the mixer device and its callbacks report their ends;
    // false when completions are timed on the clock.
    bool realOutput() const;
    int channels() const;

    // Loaded once per path (MP3, OGG or WAV). A missing or unreadable file logs
    // "missing asset: PATH" once and yields a silent clip of no length, which still plays
    // and completes. Never null.
    AudioHandle loadSound(const std::string& path);
    // The same for music, which is streamed and plays on the single music track.
    AudioHandle loadStream(const std::string& path);
    // Length of one play through, in milliseconds (a fixed nominal length when the
    // format cannot be measured here).
    std::int64_t durationMs(const AudioHandle& clip) const;

    // Plays on `options.channel` (stopping what it held) or the lowest free channel.
    // A stream takes the music track and marks the channel as holding it. Returns the
    // channel used, or 0 when every channel is busy (no completion is called then).
    int play(const AudioHandle& clip, const PlayOptions& options = {});
    // The same, calling `onComplete` at the end of the play; the owner's end drops the
    // completion (the sound plays on).
    int play(const AudioHandle& clip, const PlayOptions& options, AudioListener onComplete, Scope& owner);
    // Stops a channel (0: all); their completions come with completed = false.
    void stop(int channel = 0);
    bool playing(int channel) const;
    // The lowest free channel, or 0.
    int freeChannel() const;

    // 0..1; channel 0 sets every channel and the music.
    void setVolume(float volume, int channel = 0);
    float volume(int channel) const;

    // Delivers finished plays (from the audio thread, or due on the clock) on the caller's
    // thread, in the order they ended. The frame loop calls it once per frame.
    void pump();
    // Registers pump() in the engine's timer phase; the hook is inert once this is gone.
    ListenerId hookInto(Engine& engine, Scope& owner);

    // Frees cached clips that nothing plays or holds; returns how many went.
    std::size_t dropUnused();
    std::size_t cachedCount() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
