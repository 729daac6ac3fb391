// The sound switches: every music start and stop, effect sound and vibration of the app
// goes through here, so that the player's two switches silence everything at once.
#pragma once

#include "engine/audio.hpp"

namespace engine {
class Haptics;
}

namespace plinkora {

class Sounds {
  public:
    static constexpr int kMusicChannel = 1;
    static constexpr int kFirstEffectChannel = 3;
    static constexpr int kLastEffectChannel = 31;
    static constexpr int kMusicFadeInMs = 4000;

    // Loads the three music streams and the times-up sound.
    Sounds(engine::Audio& audio, engine::Haptics& haptics);

    // Both on at every start; the sound settings screen writes them directly.
    bool isMusic = true;   // music, effects and the times-up sound
    bool isEffects = true; // vibration only

    // Plays an effect once on the next effect channel (3 to 31 in rotation); the rotation
    // advances also while music is off. Returns the channel used, 0 when silent.
    int playSound(const engine::AudioHandle& sound);
    void playBackgroundMusic();
    void playBackgroundMusicBlipdash();
    void playBackgroundMusicOrbizoom();
    void stopBackgroundMusic();
    // The round clock's end: the times-up sound on a free channel other than the music's.
    void playFinalSound();
    void vibrate();
    bool isMusicOn() const { return isMusic; }

  private:
    void playMusic(const engine::AudioHandle& track);

    engine::Audio& audio_;
    engine::Haptics& haptics_;
    engine::AudioHandle munchoraMusic_, blipdashMusic_, orbizoomMusic_, timesUp_;
    int effectCounter_ = kFirstEffectChannel - 1;
};

} // namespace plinkora
