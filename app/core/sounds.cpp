// The sound switches and the effect channel rotation.
#include "app/core/sounds.hpp"

#include "engine/haptics.hpp"

namespace plinkora {

Sounds::Sounds(engine::Audio& audio, engine::Haptics& haptics)
    : audio_(audio), haptics_(haptics), munchoraMusic_(audio.loadStream("sounds/main_theme.mp3")),
      blipdashMusic_(audio.loadStream("sounds/blipdash/antimatter.mp3")),
      orbizoomMusic_(audio.loadStream("sounds/orbizoom/space_music.wav")),
      timesUp_(audio.loadSound("sounds/times_up.mp3")) {}

int Sounds::playSound(const engine::AudioHandle& sound) {
    // The wrap goes straight back to the first effect channel and plays: skipping the
    // wrapping call would silently drop one effect in every thirty.
    if (++effectCounter_ > kLastEffectChannel) effectCounter_ = kFirstEffectChannel;
    if (!isMusic || !sound) return 0;
    engine::PlayOptions opts;
    opts.channel = effectCounter_;
    return audio_.play(sound, opts);
}

void Sounds::playMusic(const engine::AudioHandle& track) {
    if (!isMusic) return;
    engine::PlayOptions opts;
    opts.channel = kMusicChannel;
    opts.loops = -1;
    opts.fadeInMs = kMusicFadeInMs;
    audio_.play(track, opts);
}

void Sounds::playBackgroundMusic() { playMusic(munchoraMusic_); }
void Sounds::playBackgroundMusicBlipdash() { playMusic(blipdashMusic_); }
void Sounds::playBackgroundMusicOrbizoom() { playMusic(orbizoomMusic_); }

// Stops the music whatever the switch: music that began before the player turned it off
// must still end when the round or the video asks for silence.
void Sounds::stopBackgroundMusic() { audio_.stop(kMusicChannel); }

void Sounds::playFinalSound() {
    if (!isMusic) return;
    for (int ch = kMusicChannel + 1; ch <= audio_.channels(); ++ch) {
        if (!audio_.playing(ch)) {
            engine::PlayOptions opts;
            opts.channel = ch;
            audio_.play(timesUp_, opts);
            return;
        }
    }
}

void Sounds::vibrate() {
    if (isEffects) haptics_.vibrate();
}

} // namespace plinkora
