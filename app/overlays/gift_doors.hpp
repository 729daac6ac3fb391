// The gift doors `script/overlay/show_gift`, over the campaign home: three closed doors, a
// short reveal of the prizes behind them and a mock shuffle, then one pick that grants the
// campaign's first prize on the backend (PLUS_LIFE). Where the campaign's gift record asks for
// it, a rewarded video watched to the end unlocks a second pick. When it closes the home
// refreshes its lives figure.
#pragma once

#include "app/core/gift_record.hpp"
#include "app/overlays/overlay_frame.hpp"

#include "engine/widgets/button.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace engine {
struct AdEvent;
}

namespace plinkora {

// Timings (ms from the show, or from the reveal's start).
namespace gift_timing {
inline constexpr std::int64_t openFade = 350; // the home opens the doors so
inline constexpr std::int64_t revealDelay = 1500;
inline constexpr std::int64_t doorsFade = 1500; // out, and back in
inline constexpr std::int64_t doorsPause = 200; // between the two fades
inline constexpr std::int64_t slide = 200;      // to the centre, and back
inline constexpr std::int64_t slidePause = 400; // at the centre
inline constexpr std::int64_t pickedFade = 500; // the picked door
inline constexpr std::int64_t closeFade = 200;
inline constexpr std::int64_t soundLimit = 7000;
} // namespace gift_timing

// The one audio channel the gift sound takes (nothing else plays over the campaign home).
inline constexpr int kGiftSoundChannel = 1;
inline constexpr const char* kGiftSound = "sounds/soundGift.wav";

class GiftDoorsOverlay : public EndOfRoundOverlay {
  public:
    explicit GiftDoorsOverlay(App& app) : EndOfRoundOverlay(app) {}

    // For tests and the automation dump.
    int pickNumber() const { return pickNumber_; }
    bool doorsListen() const { return listening_; }
    bool doorTakesPick(int door) const { return doors_.at(static_cast<std::size_t>(door)).takesPick; }
    const engine::ButtonPtr& videoButton() const { return video_; }

  protected:
    void onShowWill() override;
    void buildView() override;
    void onHideDid() override;
    void destroy(const engine::SceneEvent& ev) override;

  private:
    struct Door {
        const char* id = "";
        float x = 0;
        engine::ImagePtr door, prize;
        bool takesPick = true;
        bool picked = false;
    };
    enum class Video { on, off, unset }; // doors_isVideo

    void playGiftSound();
    void reveal();
    void shuffle();
    void listen();
    bool touchDoor(std::size_t door, const engine::TouchEvent& ev);
    void pick(std::size_t door);
    void afterPick();
    void pressVideo();
    void onAdEvent(const engine::AdEvent& ev);
    void setVideoUsable(bool usable);

    std::optional<GiftDoorsRecord> record_;
    Video videoState_ = Video::unset;
    std::array<Door, 3> doors_{};
    std::array<engine::ImagePtr, 2> pickPictures_;
    engine::ButtonPtr video_;
    int pickNumber_ = 1;
    int varPremio_ = 0; // the prize of the current pick
    bool listening_ = false;
    bool videoWatched_ = false;
    int adOffer_ = 0;
    float doorsY_ = 0;
};

} // namespace plinkora
