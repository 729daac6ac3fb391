// Pictures from the resource or documents folder, drawn at an explicit size, and
// sprites cut from sheets with named, timed sequences.
#pragma once

#include "engine/shapes.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Clock;
namespace detail {
struct Texture;
} // namespace detail

// Where a picture is read from. Resource names may carry sub-folders and get the
// content-scale variants; documents names are used as they are (format sniffed).
enum class ImageBase { resource, documents };

// A picture by name and the folder it is looked up in.
struct PictureRef {
    std::string name;
    ImageBase base = ImageBase::resource;
};

// Candidate file names for `name` at content scale `scale`, best first: "-568h@2x" at
// scale >= 4, "@2x" at >= 2, then the plain name. A name that already carries a
// variant ("@2x", "@4x", "-568h") yields only itself.
std::vector<std::string> variantCandidates(const std::string& name, float scale);

class Image : public Paintable {
  public:
    Image(std::shared_ptr<detail::Texture> texture, float w, float h);
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;
    const std::shared_ptr<detail::Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<detail::Texture> t) { texture_ = std::move(t); }
    // The file the picture was read from (after variant choice).
    const std::string& source() const { return source_; }
    void setSource(std::string s) { source_ = std::move(s); }

  private:
    std::shared_ptr<detail::Texture> texture_;
    std::string source_;
};

using ImagePtr = std::shared_ptr<Image>;

// Frame rectangles are in sheet units; when the sheet size is given they are scaled to
// the real texture (so a "@2x" sheet uses the same numbers).
struct SheetLayout {
    // Uniform grid: frames of frameW x frameH, row by row; columns from the sheet width.
    float frameW = 0, frameH = 0;
    int numFrames = 0;
    // Explicit rectangles (used when not empty).
    std::vector<Rect> frames;
    // The sheet's size in sheet units (0: the texture's size in content units).
    float sheetW = 0, sheetH = 0;
};

class ImageSheet {
  public:
    ImageSheet(std::shared_ptr<detail::Texture> texture, SheetLayout layout, float variantFactor);
    int frameCount() const { return static_cast<int>(frames_.size()); }
    // Frame n counted from 1: its rectangle in texture pixels, and its size in content units.
    Rect framePixels(int n) const;
    float frameWidth(int n) const;
    float frameHeight(int n) const;
    const std::shared_ptr<detail::Texture>& texture() const { return texture_; }

  private:
    std::shared_ptr<detail::Texture> texture_;
    std::vector<Rect> frames_; // in texture pixels
    std::vector<Rect> units_;  // in content units
};

using SheetPtr = std::shared_ptr<ImageSheet>;

// A named sequence: either `frames` (numbers from 1) or `start` + `count`.
struct SpriteSequence {
    std::string name;
    std::vector<int> frames;
    int start = 1;
    int count = 1;
    int time = 1000;   // ms for one pass over the frames; <= 0: one frame per frame tick
    int loopCount = 0; // passes to play; 0 = forever
};

struct SpriteEvent {
    std::string phase; // "began", "loop", "ended"
    class Sprite* target = nullptr;
};

class Sprite : public Paintable {
  public:
    // Playback reads `clock` (the engine's); the engine advances every sprite it made.
    Sprite(SheetPtr sheet, std::vector<SpriteSequence> sequences, std::weak_ptr<const Clock> clock);

    // Chooses a sequence by name (unknown names are ignored), shown from its first frame, paused.
    void setSequence(const std::string& name);
    const std::string& sequence() const;
    // Starts playback (from the start after it ended), or resumes after pause().
    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    // Shows frame `index` (from 1) of the current sequence and pauses.
    void setFrame(int index);
    // Index (from 1) within the current sequence, and the sheet frame shown.
    int frame() const { return index_ + 1; }
    int sheetFrame() const;

    // "began" at play from the start, "loop" after each pass but the last, "ended" when
    // the last pass ends (the sprite stays on its last frame). Safe to remove inside.
    ListenerId addSpriteListener(std::function<void(const SpriteEvent&)> fn, Scope& owner);
    void removeSpriteListener(ListenerId id);

    // Advances playback to `nowMs`; called by the engine once per frame.
    void update(std::int64_t nowMs);
    void draw(detail::DrawContext& ctx, const Affine& world, float alpha) override;

  private:
    const SpriteSequence* current() const;
    std::vector<int> framesOf(const SpriteSequence& s) const;
    void emit(const char* phase);
    std::int64_t clockNow() const;
    SheetPtr sheet_;
    std::vector<SpriteSequence> sequences_;
    std::weak_ptr<const Clock> clock_;
    std::size_t seq_ = 0;
    std::vector<int> frames_;
    int index_ = 0;
    bool playing_ = false;
    std::int64_t startMs_ = 0; // clock time of pass 0, frame 0
    std::int64_t pausedAt_ = 0;
    int passesDone_ = 0;
    struct Listener {
        std::uint64_t id;
        std::function<void(const SpriteEvent&)> fn;
    };
    std::vector<Listener> listeners_;
    std::uint64_t nextListener_ = 1;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace engine
