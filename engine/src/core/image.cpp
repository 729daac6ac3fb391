// Pictures, sheets and sprite playback; the content-scale variant rule.
#include "internal.hpp"

#include "engine/clock.hpp"
#include "engine/image.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <regex>

namespace engine {

std::vector<std::string> variantCandidates(const std::string& name, float scale) {
    auto slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // The dot is sought only after the last slash, so a dot in a directory name isn't taken for an
    // extension.
    auto dot = base.find_last_of('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    static const std::regex kVariant(R"(@\d+(\.\d+)?x|-568h)");
    // A name that already carries a variant mark is used as it is, with no second mark added.
    if (std::regex_search(stem, kVariant)) return {name};
    // The cut falls at the extension's dot, or at the end if there is none: for "ui/btn.png" it is
    // 10 - (7 - 3) = 6.
    std::size_t cut = name.size() - (dot == std::string::npos ? 0 : base.size() - dot);
    std::string head = name.substr(0, cut), ext = name.substr(cut);
    std::vector<std::string> out;
    if (scale >= 4) out.push_back(head + "-568h@2x" + ext);
    if (scale >= 2) out.push_back(head + "@2x" + ext);
    out.push_back(name);
    return out;
}

Image::Image(std::shared_ptr<detail::Texture> texture, float w, float h)
    : Paintable(Kind::image), texture_(std::move(texture)) {
    setSize(w, h);
}

// ---- ImageSheet ----

ImageSheet::ImageSheet(std::shared_ptr<detail::Texture> texture, SheetLayout layout, float variantFactor)
    : texture_(std::move(texture)) {
    // Frames are kept twice: units_ in sheet units, which give the display size, and frames_ in
    // texture pixels. A texture 512 wide with factor 2 and no sheetW gives a sheet 256 wide and kx
    // = 2.
    float texW = texture_ ? static_cast<float>(texture_->w) : 0, texH = texture_ ? static_cast<float>(texture_->h) : 0;
    if (variantFactor <= 0) variantFactor = 1;
    float sheetW = layout.sheetW > 0 ? layout.sheetW : texW / variantFactor;
    float sheetH = layout.sheetH > 0 ? layout.sheetH : texH / variantFactor;
    float kx = sheetW > 0 ? texW / sheetW : 1, ky = sheetH > 0 ? texH / sheetH : 1;
    // An explicit frame list wins over the grid. With neither, the sheet has no frames.
    if (!layout.frames.empty()) {
        for (const Rect& r : layout.frames)
            units_.push_back(r);
    } else if (layout.frameW > 0 && layout.frameH > 0) {
        // The small tolerance keeps a quotient that rounds to just under a whole number from
        // losing a column or row.
        int cols = std::max(1, static_cast<int>(std::floor(sheetW / layout.frameW + 1e-4f)));
        int rows = std::max(1, static_cast<int>(std::floor(sheetH / layout.frameH + 1e-4f)));
        int n = layout.numFrames > 0 ? layout.numFrames : cols * rows;
        for (int i = 0; i < n; ++i) {
            // Cells run left to right, then down. With 8 columns of 32 by 32 frames, i = 8 lies at
            // (0, 32).
            units_.push_back(Rect{static_cast<float>(i % cols) * layout.frameW,
                                  static_cast<float>(i / cols) * layout.frameH, layout.frameW, layout.frameH});
        }
    }
    for (const Rect& u : units_)
        frames_.push_back(Rect{u.x * kx, u.y * ky, u.w * kx, u.h * ky});
}

// Frame numbers start at 1; one out of range gives an empty rectangle.
Rect ImageSheet::framePixels(int n) const {
    if (n < 1 || n > frameCount()) return Rect{};
    return frames_[static_cast<std::size_t>(n - 1)];
}

// Measured in sheet units, not pixels, so a sprite keeps its size whichever texture variant is
// loaded.
float ImageSheet::frameWidth(int n) const { return n >= 1 && n <= frameCount() ? units_[n - 1].w : 0; }
float ImageSheet::frameHeight(int n) const { return n >= 1 && n <= frameCount() ? units_[n - 1].h : 0; }

// ---- Sprite ----

Sprite::Sprite(SheetPtr sheet, std::vector<SpriteSequence> sequences, std::weak_ptr<const Clock> clock)
    : Paintable(Kind::sprite), sheet_(std::move(sheet)), sequences_(std::move(sequences)), clock_(std::move(clock)) {
    // Without sequences, one covering the whole sheet is made up, so there is always a first one
    // to select below.
    if (sequences_.empty()) {
        SpriteSequence all;
        all.name = "default";
        all.start = 1;
        all.count = sheet_ ? std::max(1, sheet_->frameCount()) : 1;
        sequences_.push_back(all);
    }
    setSequence(sequences_.front().name);
}

// The clock is held weakly; once it is gone, time reads as 0.
std::int64_t Sprite::clockNow() const {
    auto c = clock_.lock();
    return c ? c->now() : 0;
}

const SpriteSequence* Sprite::current() const { return seq_ < sequences_.size() ? &sequences_[seq_] : nullptr; }

// An explicit frame list wins; otherwise start 5 and count 3 give 5, 6, 7. The result has at least
// one entry, which the divisions by the frame count in play() and update() rely on.
std::vector<int> Sprite::framesOf(const SpriteSequence& s) const {
    std::vector<int> out = s.frames;
    if (out.empty()) {
        for (int i = 0; i < std::max(1, s.count); ++i)
            out.push_back(s.start + i);
    }
    return out;
}

const std::string& Sprite::sequence() const {
    static const std::string none;
    return current() ? current()->name : none;
}

int Sprite::sheetFrame() const { return frames_.empty() ? 1 : frames_[static_cast<std::size_t>(index_)]; }

// Selects the first sequence with this name and leaves it stopped at its first frame, even if it
// was already current. An unknown name changes nothing.
void Sprite::setSequence(const std::string& name) {
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i].name != name) continue;
        seq_ = i;
        frames_ = framesOf(sequences_[i]);
        playing_ = false;
        index_ = 0;
        passesDone_ = 0;
        pausedAt_ = -1;
        if (sheet_) {
            width_ = sheet_->frameWidth(sheetFrame());
            height_ = sheet_->frameHeight(sheetFrame());
        }
        return;
    }
}

// The index counts from 1 within the sequence and is clamped to it. Playback stops and any pause
// is forgotten, so the next play() begins anew from this frame.
void Sprite::setFrame(int index) {
    if (frames_.empty()) return;
    index_ = std::clamp(index - 1, 0, static_cast<int>(frames_.size()) - 1);
    playing_ = false;
    pausedAt_ = -1;
    passesDone_ = 0;
}

void Sprite::play() {
    if (playing_) return;
    const SpriteSequence* s = current();
    if (!s) return;
    std::int64_t now = clockNow();
    if (pausedAt_ >= 0) {
        // Moves the start by the length of the pause: started at 1000, paused at 1400 and resumed
        // at 2000, it becomes 1600 and 400 ms stay elapsed. Resuming sends no "began".
        startMs_ += now - pausedAt_;
        pausedAt_ = -1;
        playing_ = true;
        return;
    }
    double frameMs = s->time > 0 ? static_cast<double>(s->time) / static_cast<double>(frames_.size()) : 1000.0 / 30.0;
    // The start is set back so that update() arrives at the current frame: index 3 at 100 ms a
    // frame starts 300 ms ago.
    startMs_ = now - static_cast<std::int64_t>(std::llround(index_ * frameMs));
    passesDone_ = 0;
    playing_ = true;
    emit("began");
}

void Sprite::pause() {
    if (!playing_) return;
    playing_ = false;
    pausedAt_ = clockNow();
}

// Derives the frame from the time since the start rather than stepping it, so late updates skip
// frames instead of slowing playback. With 8 frames in 800 ms, 1950 ms elapsed is pass 2, 350 ms
// in, index 3.
void Sprite::update(std::int64_t nowMs) {
    if (!playing_ || frames_.empty()) return;
    const SpriteSequence* s = current();
    if (!s) return;
    const int n = static_cast<int>(frames_.size());
    double passMs = s->time > 0 ? s->time : n * 1000.0 / 30.0;
    double elapsed = static_cast<double>(nowMs - startMs_);
    if (elapsed < 0) elapsed = 0;
    int pass = static_cast<int>(std::floor(elapsed / passMs));
    // A loopCount of 0 or less repeats without end. The state is settled before "ended" is sent,
    // so a listener sees the sprite stopped on its last frame.
    if (s->loopCount > 0 && pass >= s->loopCount) {
        index_ = n - 1;
        playing_ = false;
        pausedAt_ = -1;
        passesDone_ = s->loopCount;
        if (sheet_) {
            width_ = sheet_->frameWidth(sheetFrame());
            height_ = sheet_->frameHeight(sheetFrame());
        }
        emit("ended");
        return;
    }
    double inPass = elapsed - pass * passMs;
    index_ = std::clamp(static_cast<int>(std::floor(inPass / passMs * n)), 0, n - 1);
    // Sends one "loop" for each pass completed since the last update, even if several went by at
    // once. A listener may stop the sprite, which ends the run.
    while (passesDone_ < pass) {
        passesDone_++;
        emit("loop");
        if (!playing_) return;
    }
    if (sheet_) {
        width_ = sheet_->frameWidth(sheetFrame());
        height_ = sheet_->frameHeight(sheetFrame());
    }
}

ListenerId Sprite::addSpriteListener(std::function<void(const SpriteEvent&)> fn, Scope& owner) {
    const ListenerId id{nextListener_++};
    listeners_.push_back({id.value, std::move(fn)});
    // The scope's hook holds the sprite weakly, so the scope doesn't keep it alive. If the
    // listener was removed earlier, the hook finds nothing to erase.
    owner.onEnd([w = weak_from_this(), id] {
        if (auto o = std::static_pointer_cast<Sprite>(w.lock())) o->removeSpriteListener(id);
    });
    return id;
}

void Sprite::removeSpriteListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id.value; });
}

void Sprite::emit(const char* phase) {
    // Holds a reference so that a listener dropping the last outside one doesn't destroy the
    // sprite during the loop.
    auto self = weak_from_this().lock();
    SpriteEvent ev{phase, this};
    // Works on a copy because listeners may add or remove others. One removed meanwhile is skipped
    // by the check below; one added waits for the next event.
    auto ls = listeners_;
    for (auto& l : ls) {
        bool still = std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.id == l.id; });
        if (!still || !l.fn) continue;
        try {
            l.fn(ev);
        } catch (const std::exception& e) {
            // A failing listener is logged and the remaining ones still run.
            logLine(std::string("[engine] sprite listener failed: ") + e.what());
        }
    }
}

} // namespace engine
