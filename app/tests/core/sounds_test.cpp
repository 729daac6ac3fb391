// The sound switches: the effect channel rotation and what each switch silences.
#include "app/core/sounds.hpp"

#include "engine/audio.hpp"
#include "engine/clock.hpp"
#include "engine/haptics.hpp"

#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace plinkora {
namespace {

namespace fs = std::filesystem;

// A silent mono 16-bit WAV of `ms` milliseconds.
void writeWav(const fs::path& path, int ms) {
    fs::create_directories(path.parent_path());
    // For 5000 ms this gives 40000 samples and 80000 bytes, two for each sample. The product is
    // formed before the division, so durations that are not whole seconds keep their fraction.
    const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(ms) / 1000, data = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Numbers are written in the byte order of the machine, which agrees with the WAV format on
    // little-endian hosts.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the head of the data chunk make 36, plus the samples.
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second,
    // bytes per sample frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    // Zero is the midpoint of signed 16-bit samples, so a run of zero bytes is silence.
    out << std::string(data, '\0');
}

class SoundsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every track the switches load, under the names they load; the MP3s are encoded by
        // lame, which the build's dependencies install.
        for (const char* p : {"sounds/orbizoom/space_music.wav", "sounds/pop.wav", "sounds/source.wav"})
            writeWav(root_ / p, 5000);
        // The encoder reads source.wav, so the loop above has to run first.
        for (const char* p : {"sounds/main_theme.mp3", "sounds/blipdash/antimatter.mp3", "sounds/times_up.mp3"}) {
            fs::create_directories((root_ / p).parent_path());
            const std::string cmd =
                "lame --quiet '" + (root_ / "sounds/source.wav").string() + "' '" + (root_ / p).string() + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        engine::AudioOptions o;
        o.resourceDir = root_;
        // The virtual output lets the tests run without a sound device; what counts is which
        // channels are playing.
        o.virtualOutput = true;
        audio_ = std::make_unique<engine::Audio>(clock_, o);
        sounds_ = std::make_unique<Sounds>(*audio_, haptics_);
        pop_ = audio_->loadSound("sounds/pop.wav");
    }
    void TearDown() override {
        // The switches were built on the audio object and must go before it.
        sounds_.reset();
        audio_.reset();
    }
    // Busy channels, as a bit set of 1..32.
    std::uint64_t busy() const {
        // Bit n stands for channel n and bit 0 stays unused. Channel 32 needs a 33rd bit, hence
        // the 64-bit type.
        std::uint64_t bits = 0;
        for (int ch = 1; ch <= audio_->channels(); ++ch)
            if (audio_->playing(ch)) bits |= 1ull << ch;
        return bits;
    }

    engine::testing::TempFolder root_{"plk-sounds"};
    engine::Clock clock_;
    engine::Haptics haptics_{false};
    std::unique_ptr<engine::Audio> audio_;
    std::unique_ptr<Sounds> sounds_;
    engine::AudioHandle pop_;
};

TEST_F(SoundsTest, EffectsRotateOverChannelsThreeToThirtyOne) {
    // Calls 1 to 29 take channels 3 to 31, so call 29 lands on 31. The clock does not move in this
    // test, so the five-second sounds are still playing when the rotation returns to 3.
    EXPECT_EQ(sounds_->playSound(pop_), 3);
    for (int call = 2; call <= 29; ++call)
        EXPECT_EQ(sounds_->playSound(pop_), call + 2) << call;
    // The wrap plays on channel 3 again instead of dropping the effect.
    EXPECT_EQ(sounds_->playSound(pop_), 3);
    EXPECT_EQ(sounds_->playSound(pop_), 4);
    // Channels 1 and 2 stay out of the rotation because the music and the times-up sound use them.
    EXPECT_FALSE(audio_->playing(1));
    EXPECT_FALSE(audio_->playing(2));
}

TEST_F(SoundsTest, MusicSwitchSilencesSoundButNotVibration) {
    struct Case {
        bool music, effects;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.music) + std::to_string(c.effects));
        // Sounds left from the previous case would otherwise make a silenced channel look as if it
        // were playing.
        audio_->stop();
        const int vibrations = haptics_.vibrateCount();
        sounds_->isMusic = c.music;
        sounds_->isEffects = c.effects;
        const int channel = sounds_->playSound(pop_);
        sounds_->playBackgroundMusic();
        sounds_->playFinalSound();
        sounds_->vibrate();
        // A silenced effect returns channel 0. The answer follows isMusic and not isEffects: with
        // music on and effects off the sound still plays, and just the vibration is dropped.
        EXPECT_EQ(channel != 0, c.music);
        EXPECT_EQ(audio_->playing(1), c.music);
        EXPECT_EQ(audio_->playing(2), c.music); // the times-up sound, beside the music
        EXPECT_EQ(haptics_.vibrateCount() - vibrations, c.effects ? 1 : 0);
        EXPECT_EQ(sounds_->isMusicOn(), c.music);
    }
}

TEST_F(SoundsTest, EachMusicStartTakesChannelOneAndStopEndsIt) {
    for (auto start :
         {&Sounds::playBackgroundMusic, &Sounds::playBackgroundMusicBlipdash, &Sounds::playBackgroundMusicOrbizoom}) {
        (sounds_.get()->*start)();
        // Comparing the whole set also shows that the previous track was not left running on
        // another channel.
        EXPECT_EQ(busy(), 1ull << 1);
        // Looping without end: still on long after the track's own length.
        clock_.advance(20000);
        audio_->pump();
        EXPECT_TRUE(audio_->playing(1));
        // Turning music off does not stop what plays, but a stop still ends it.
        sounds_->isMusic = false;
        EXPECT_TRUE(audio_->playing(1));
        sounds_->stopBackgroundMusic();
        EXPECT_FALSE(audio_->playing(1));
        // The switch goes back on because the next start in the loop would be silent without it.
        sounds_->isMusic = true;
    }
}

TEST(SoundsStart, BothSwitchesAreOnAtEveryStart) {
    engine::Clock clock;
    engine::AudioOptions o;
    o.virtualOutput = true;
    // No track is loaded here, so a folder that merely exists is enough.
    o.resourceDir = fs::temp_directory_path();
    engine::Audio audio(clock, o);
    engine::Haptics haptics(false);
    Sounds sounds(audio, haptics);
    EXPECT_TRUE(sounds.isMusic);
    EXPECT_TRUE(sounds.isEffects);
}

} // namespace
} // namespace plinkora
