// Audio without a device (completions on the virtual clock, channels, music, cache,
// missing files) and vibration counting.
#include "engine/audio.hpp"
#include "engine/clock.hpp"
#include "engine/haptics.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include "engine_test/log_capture.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Audio;
using engine::AudioCompletion;
using engine::PlayOptions;

// The bytes go out low first because RIFF fields are little-endian, so the file is the same
// whatever the byte order of the host. 0x1234 is written as 0x34, then 0x12.
void put16(std::ofstream& f, std::uint16_t v) { f.put(char(v & 0xFF)).put(char(v >> 8)); }
// The low half goes first, so that together with put16 all four bytes come out little-endian.
void put32(std::ofstream& f, std::uint32_t v) {
    put16(f, std::uint16_t(v & 0xFFFF));
    put16(f, std::uint16_t(v >> 16));
}

// A 16-bit PCM tone of `ms` milliseconds.
void writeWav(const fs::path& path, int ms, int rate, int channels) {
    // The product is widened to 64 bits before the division, so a long tone at a high rate cannot
    // overflow int. The division truncates: 22050 * 250 / 1000 gives 5512 frames, a shade under
    // 250 ms, which is one reason the length checks allow a tolerance.
    std::uint32_t frames = std::uint32_t(std::int64_t(rate) * ms / 1000);
    std::uint32_t bytes = frames * std::uint32_t(channels) * 2;
    std::ofstream f(path, std::ios::binary);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: 4 for "WAVE", 24 for the fmt chunk and
    // 8 for the data header make 36, and the samples come on top.
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    // Format tag 1 means uncompressed PCM. The fields after it must agree with each other: 44100
    // Hz stereo at 16 bits gives 176400 bytes a second and 4 bytes a frame.
    put16(f, 1);
    put16(f, std::uint16_t(channels));
    put32(f, std::uint32_t(rate));
    put32(f, std::uint32_t(rate * channels * 2));
    put16(f, std::uint16_t(channels * 2));
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    // The loop counts samples, not frames, so a stereo file gets twice as many values. The ramp
    // climbs from 0 to 19600 and restarts every 50 samples, which stays inside the positive range
    // of a signed 16-bit sample.
    for (std::uint32_t i = 0; i < frames * std::uint32_t(channels); ++i)
        put16(f, std::uint16_t((i % 50) * 400));
}

using Log = engine::testing::LogCapture;

// The sound files are written once and shared by the tests, while the clock, the recorded ends and
// the scope are new for each one. A test builds its own Audio on the clock, plays with
// recordEnd(), moves time with at() and then reads `ends`. Because that Audio is a local of the
// test body, it is destroyed before the fixture members it refers to.
class AudioTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id keeps two test runs on one machine from writing to, or deleting, each
        // other's files.
        dir_ = fs::temp_directory_path() / ("plk-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "sounds");
        writeWav(dir_ / "sounds/short.wav", 250, 22050, 1);
        writeWav(dir_ / "sounds/long.wav", 1200, 44100, 2);
        writeWav(dir_ / "sounds/theme.wav", 2000, 44100, 2);
        writeWav(dir_ / "sounds/jingle.wav", 300, 44100, 2);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    engine::AudioOptions options() const {
        engine::AudioOptions o;
        o.resourceDir = dir_;
        o.virtualOutput = true;
        return o;
    }

    engine::Clock clock;
    std::vector<AudioCompletion> ends;
    // The listener holds `this` and appends in delivery order, so the index in `ends` is the order
    // in which completions came.
    engine::AudioListener recordEnd() {
        return [this](const AudioCompletion& c) { ends.push_back(c); };
    }
    // Moves the clock to `ms` since start and pumps.
    void at(Audio& audio, std::int64_t ms) {
        // advance() takes a step while `ms` is an absolute time, hence the difference. Successive
        // calls in a test must therefore not go back in time.
        clock.advance(ms - clock.now());
        audio.pump();
    }

    // Pumps in real time until `n` completions have come or `ms` have passed.
    bool pumpUntil(Audio& audio, std::size_t n, int ms) {
        // The deadline uses the steady clock, not the fixture's, because ends reported by the
        // mixer come in real time. The final size check decides the result, so completions that
        // arrive in the last pump still count.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (ends.size() < n && std::chrono::steady_clock::now() < until) {
            audio.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ends.size() >= n;
    }

    static fs::path dir_;
    engine::Scope owner;
};
fs::path AudioTest::dir_;

TEST_F(AudioTest, DecodedLengthsMatchTheFiles) {
    Audio audio(clock, options());
    EXPECT_FALSE(audio.realOutput());
    struct Case {
        const char* path;
        std::int64_t ms;
    };
    for (auto c : {Case{"sounds/short.wav", 250}, Case{"sounds/long.wav", 1200}}) {
        SCOPED_TRACE(c.path);
        EXPECT_NEAR(double(audio.durationMs(audio.loadSound(c.path))), double(c.ms), 2.0);
    }
    EXPECT_NEAR(double(audio.durationMs(audio.loadStream("sounds/theme.wav"))), 2000.0, 2.0);
}

TEST_F(AudioTest, CompletionsFireWhenTheClockReachesTheEnd) {
    Audio audio(clock, options());
    auto clip = audio.loadSound("sounds/long.wav");
    const std::int64_t d = audio.durationMs(clip);
    struct Case {
        int loops;
        std::int64_t endsAt; // after the start
    };
    // `loops` counts the repeats after the first pass, so 2 means three passes: a 1200 ms clip
    // ends 3600 ms after its start.
    for (auto c : {Case{0, d}, Case{2, 3 * d}}) {
        SCOPED_TRACE(c.loops);
        ends.clear();
        std::int64_t start = clock.now();
        int ch = audio.play(clip, {.channel = 5, .loops = c.loops}, recordEnd(), owner);
        ASSERT_EQ(ch, 5);
        // One millisecond before the end nothing may have fired, and at the end itself the
        // completion must be there. The pair pins the boundary exactly.
        at(audio, start + c.endsAt - 1);
        EXPECT_TRUE(ends.empty());
        EXPECT_TRUE(audio.playing(5));
        at(audio, start + c.endsAt);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].channel, 5);
        EXPECT_TRUE(ends[0].completed);
        EXPECT_FALSE(audio.playing(5));
    }
}

TEST_F(AudioTest, EndsArriveInTheOrderTheyHappenedEvenInOnePump) {
    Audio audio(clock, options());
    auto longer = audio.loadSound("sounds/long.wav"), shorter = audio.loadSound("sounds/short.wav");
    audio.play(longer, {.channel = 2}, recordEnd(), owner);
    audio.play(shorter, {.channel = 9}, recordEnd(), owner);
    // Both clips are over long before 5000 ms, so one pump delivers both. Channel 9 comes first
    // since its sound ended at 250 ms and channel 2's at 1200 ms, although channel 2 was started
    // first.
    at(audio, 5000);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].channel, 9);
    EXPECT_EQ(ends[1].channel, 2);
}

TEST_F(AudioTest, ChannelsAreChosenReplacedAndStopped) {
    Audio audio(clock, options());
    EXPECT_EQ(audio.channels(), 32);
    auto clip = audio.loadSound("sounds/long.wav");
    // With no channel given, the lowest free one is taken.
    EXPECT_EQ(audio.play(clip, {}, recordEnd(), owner), 1);
    EXPECT_EQ(audio.play(clip, {}, recordEnd(), owner), 2);
    EXPECT_EQ(audio.freeChannel(), 3);

    // A busy channel given by number is taken over; what it held ends as not completed.
    EXPECT_EQ(audio.play(clip, {.channel = 1}, recordEnd(), owner), 1);
    audio.pump();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].channel, 1);
    EXPECT_FALSE(ends[0].completed);

    audio.stop(2);
    audio.pump();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].channel, 2);
    EXPECT_FALSE(ends[1].completed);
    EXPECT_EQ(audio.freeChannel(), 2);

    // Channel 1 is still busy with its replacement and channel 2 has just been stopped, so the
    // automatic choice fills 2 to 32 in order. These plays carry no listener.
    for (int ch = 2; ch <= 32; ++ch)
        ASSERT_EQ(audio.play(clip), ch);
    EXPECT_EQ(audio.freeChannel(), 0);
    EXPECT_EQ(audio.play(clip, {}, recordEnd(), owner), 0); // nothing free: no completion
    // Channels run from 1 to 32. A number outside that range is refused with 0, the same answer as
    // when nothing is free.
    EXPECT_EQ(audio.play(clip, {.channel = 33}), 0);
    EXPECT_EQ(audio.play(clip, {.channel = -1}), 0);
    ends.clear();
    audio.stop();
    audio.pump();
    ASSERT_EQ(ends.size(), 1u); // the others had no completion
    EXPECT_EQ(audio.freeChannel(), 1);
}

TEST_F(AudioTest, MusicHoldsOneTrackAndLoopsForEver) {
    Audio audio(clock, options());
    auto theme = audio.loadStream("sounds/theme.wav");
    // A loop count of -1 repeats without end: 60000 ms is thirty passes of the two-second theme.
    // The fade-in lasts longer than one pass and must not cause an end either.
    EXPECT_EQ(audio.play(theme, {.channel = 1, .loops = -1, .fadeInMs = 4000}, recordEnd(), owner), 1);
    at(audio, 60000);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(audio.playing(1));

    // A second stream takes the track over from whichever channel held it.
    EXPECT_EQ(audio.play(theme, {.channel = 4}, recordEnd(), owner), 4);
    audio.pump();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].channel, 1);
    EXPECT_FALSE(ends[0].completed);
    EXPECT_FALSE(audio.playing(1));

    audio.stop(4);
    audio.pump();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FALSE(ends[1].completed);
}

TEST_F(AudioTest, AMissingFileIsReportedOnceAndStillCompletes) {
    // The record of missing files lives outside any Audio object, so it is reset first, or an
    // earlier report of the same path could suppress the line expected here.
    engine::resetMissingAssets();
    Log log;
    Audio audio(clock, options());
    auto a = audio.loadSound("sounds/nope.mp3");
    auto b = audio.loadSound("sounds/nope.mp3");
    // A missing file still yields a clip, shared by both loads. Its length is 0, so playing it
    // completes at the first pump without the clock moving, and game code waiting for that end is
    // not left hanging.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(log.lines, std::vector<std::string>{"missing asset: sounds/nope.mp3"});
    EXPECT_EQ(audio.durationMs(a), 0);
    EXPECT_EQ(audio.play(a, {.channel = 3}, recordEnd(), owner), 3);
    audio.pump();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].completed);
}

TEST_F(AudioTest, ACompletionMayPlayAgainAndAnEndedScopeDropsIt) {
    Audio audio(clock, options());
    auto clip = audio.loadSound("sounds/short.wav");
    const std::int64_t d = audio.durationMs(clip);
    int again = 0;
    // The listener starts the same clip on the channel that has just ended, so play() has to
    // accept the channel during delivery. The second play starts at d and ends at 2 * d, this time
    // reported through recordEnd().
    audio.play(
        clip, {.channel = 7},
        [&](const AudioCompletion& c) {
            ++again;
            EXPECT_EQ(audio.play(clip, {.channel = c.channel}, recordEnd(), owner), 7);
        },
        owner);
    at(audio, d);
    EXPECT_EQ(again, 1);
    EXPECT_TRUE(audio.playing(7));
    at(audio, 2 * d);
    EXPECT_EQ(ends.size(), 1u);

    ends.clear();
    {
        // This scope ends right after the play starts. That removes only the listener: the sound
        // goes on from 2 * d to 3 * d.
        engine::Scope scene;
        audio.play(clip, {.channel = 8}, recordEnd(), scene);
    }
    at(audio, 3 * d);
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(audio.playing(8)); // the sound itself ran to its end
}

TEST_F(AudioTest, ClipsAreCachedUntilNothingHoldsThem) {
    Audio audio(clock, options());
    auto held = audio.loadSound("sounds/short.wav");
    EXPECT_EQ(audio.loadSound("sounds/short.wav"), held);
    audio.loadSound("sounds/long.wav");
    auto playing = audio.loadStream("sounds/theme.wav");
    audio.play(playing, {.channel = 1, .loops = -1});
    // From here the channel is the only thing using the theme, which must be enough to keep it in
    // the cache.
    playing.reset();
    EXPECT_EQ(audio.cachedCount(), 3u);
    EXPECT_EQ(audio.dropUnused(), 1u);
    EXPECT_EQ(audio.cachedCount(), 2u); // long.wav went; the held and the playing stay
    EXPECT_EQ(audio.dropUnused(), 0u);
    audio.stop();
    audio.pump();
    // Both remaining uses have to go before the cache can empty: the looping play through stop(),
    // and the short clip through this last reference.
    held.reset();
    EXPECT_EQ(audio.dropUnused(), 2u);
    EXPECT_EQ(audio.cachedCount(), 0u);
}

TEST_F(AudioTest, VolumesAreKeptPerChannel) {
    Audio audio(clock, options());
    // The call without a channel comes first and the single channels are set after it. Channel 1
    // shows the general value, 3 its own, and 4 shows that 7.0 is limited to 1.0.
    audio.setVolume(0.5f);
    audio.setVolume(0.25f, 3);
    audio.setVolume(7.0f, 4);
    EXPECT_FLOAT_EQ(audio.volume(1), 0.5f);
    EXPECT_FLOAT_EQ(audio.volume(3), 0.25f);
    EXPECT_FLOAT_EQ(audio.volume(4), 1.0f);
}

// The silent driver the tests run with counts as no device: a caller that asks for real
// output still gets completions on the clock.
TEST_F(AudioTest, TheSilentDriverTimesCompletionsOnTheClock) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver is named before Audio is built because SDL reads that variable when its audio
    // subsystem starts.
    auto o = options();
    o.virtualOutput = false;
    Audio audio(clock, o);
    EXPECT_FALSE(audio.realOutput());
    auto clip = audio.loadSound("sounds/short.wav");
    audio.play(clip, {}, recordEnd(), owner);
    at(audio, audio.durationMs(clip));
    EXPECT_EQ(ends.size(), 1u);
}

// Closing the silent driver waits on its thread: its device is kept past the last Audio,
// and the next one measures its clips on it as exactly as the first did.
TEST_F(AudioTest, TheSilentDeviceOutlivesItsLastUser) {
    std::int64_t first = 0;
    {
        Audio audio(clock, options());
        first = audio.durationMs(audio.loadSound("sounds/long.wav"));
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    Audio again(clock, options());
    EXPECT_EQ(first, 1200);
    EXPECT_EQ(again.durationMs(again.loadSound("sounds/long.wav")), first);
}

// The mixer reports ends on its audio thread; they must reach pump() once each, and the
// halt of a replaced or stopped play must not end its successor.
TEST_F(AudioTest, MixerEndsReachTheFrameThreadOncePerPlay) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto o = options();
    o.virtualOutput = false;
    // This option makes the mixer really play on the silent driver. Ends then come in real time
    // from its thread, so the test waits with pumpUntil() instead of moving the clock.
    o.playOnSilentDriver = true;
    Audio audio(clock, o);
    ASSERT_TRUE(audio.realOutput());
    auto shorter = audio.loadSound("sounds/short.wav"), longer = audio.loadSound("sounds/long.wav");
    auto jingle = audio.loadStream("sounds/jingle.wav");
    auto is = [](const AudioCompletion& c, int channel, bool completed) {
        return c.channel == channel && c.completed == completed;
    };

    audio.play(shorter, {.channel = 2}, recordEnd(), owner);
    ASSERT_TRUE(pumpUntil(audio, 1, 3000));
    EXPECT_TRUE(is(ends[0], 2, true));

    // The second play replaces the first at once, giving one unfinished end. If the halt were
    // credited to the new play, the third completion would be missing or marked as unfinished.
    audio.play(longer, {.channel = 3}, recordEnd(), owner);
    audio.play(shorter, {.channel = 3}, recordEnd(), owner);
    audio.pump();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(is(ends[1], 3, false));
    ASSERT_TRUE(pumpUntil(audio, 3, 3000));
    EXPECT_TRUE(is(ends[2], 3, true));

    audio.play(jingle, {.channel = 1}, recordEnd(), owner);
    ASSERT_TRUE(pumpUntil(audio, 4, 3000));
    EXPECT_TRUE(is(ends[3], 1, true));
    audio.play(jingle, {.channel = 1, .loops = -1}, recordEnd(), owner);
    audio.play(longer, {.channel = 4}, recordEnd(), owner);
    audio.stop(1);
    audio.stop(4);
    audio.pump();
    ASSERT_EQ(ends.size(), 6u);
    EXPECT_TRUE(is(ends[4], 1, false));
    EXPECT_TRUE(is(ends[5], 4, false));
    // Waiting for a seventh end has to time out. The 1500 ms are longer than the 1200 ms clip, so
    // a late end from either stopped play would show up.
    EXPECT_FALSE(pumpUntil(audio, 7, 1500)); // no second end for any of them
}

TEST(Haptics, EveryVibrationIsCountedWithOrWithoutADevice) {
    for (bool useDevice : {false, true}) {
        engine::Haptics haptics(useDevice);
        EXPECT_EQ(haptics.vibrateCount(), 0);
        haptics.vibrate();
        haptics.vibrate();
        EXPECT_EQ(haptics.vibrateCount(), 2);
        if (!useDevice) {
            // Only the case without a device is checked, since whether one is found otherwise
            // depends on the machine.
            EXPECT_FALSE(haptics.hasDevice());
        }
    }
}

} // namespace
