// The Engine: frame loop, touch dispatch, pictures and the texture cache, screenshots.
#include "internal.hpp"

#include "../services/worker.hpp"

#include "engine/files.hpp"
#include "engine/interrupt.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>

namespace engine {

// A picture decoded on a worker for a screen still to be built. Its fields belong to the
// worker until the job is done.
struct Engine::Prepared {
    // done() on this job is the hand-over: the engine reads surface and opaque only after it
    // returns true.
    std::shared_ptr<const detail::Worker::Job> job;
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    // The time of the request, from which dropUnusedTextures counts how long an unclaimed picture
    // is kept.
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() {
        // pictureTexture swaps the surface out when it claims a decode, so this frees just those
        // nobody took.
        if (surface) SDL_FreeSurface(surface);
    }
};

struct Engine::Impl {
    // A decode touches nothing but its own Prepared; the destructor ends them first.
    std::vector<std::unique_ptr<detail::Worker>> decoders;
    std::size_t nextDecoder = 0;
    // Shared with the queued jobs, which read it on their own threads before they start decoding.
    std::shared_ptr<std::atomic<bool>> stopDecoding = std::make_shared<std::atomic<bool>>(false);
    std::map<std::string, std::shared_ptr<Engine::Prepared>> prepared; // resolved path -> decode
    std::unique_ptr<detail::Backend> backend;
    detail::TextureRegistry textures;
    std::shared_ptr<detail::TextSystem> text;
    std::map<std::string, std::shared_ptr<detail::Texture>> pictures; // resolved path -> texture
    // SDL's tick count at the previous frame; frame() uses it when the clock follows real time.
    Uint64 lastTicks = 0;
    bool imgOk = false;
};

namespace {
// Keeps an exception from one listener from ending the frame. The "[engine] " prefix and the word
// " failed" are what ScriptRunner looks for in the log, so changing this text would let such
// failures pass unseen in scripts.
template <class F> void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        logLine(std::string("[engine] ") + what + " failed: " + e.what());
    } catch (...) {
        logLine(std::string("[engine] ") + what + " failed");
    }
}

// Texts follow the output's pixel scale, so that a resized window shows sharp glyphs
// rather than stretched ones. A zero-sized output (minimised) keeps the scale it had.
void followOutputScale(Engine::Impl& impl, float contentW, float contentH) {
    if (!impl.backend || !impl.text) return;
    int ow = impl.backend->outputW(), oh = impl.backend->outputH();
    if (ow <= 0 || oh <= 0) return;
    impl.text->setPixelScale(detail::letterbox(ow, oh, contentW, contentH).scale);
}

// An object that is hidden or fully transparent can still take touches if it is marked
// hit-testable.
bool hittable(const DisplayObject& o) { return (o.visible() && o.alpha() > 0) || o.hitTestable(); }

// A picture of the documents folder is read without following a link, as every read of
// that folder is; resource pictures stream from their files. The picture comes as
// ARGB8888; `opaque` is set when the file has no alpha at all (nothing then needs looking
// at pixel by pixel).
SDL_Surface* loadSurface(const std::filesystem::path& p, bool refuseLinks, bool* opaque = nullptr) {
    std::string bytes;
    SDL_RWops* rw = nullptr;
    if (refuseLinks) {
        // The size limit matches SDL_RWFromConstMem, which takes the length as an int.
        auto read = readFile(p, ReadOptions{static_cast<std::size_t>(INT_MAX), true});
        if (!read) return nullptr;
        bytes = std::move(*read);
        // The stream reads from bytes without copying them, so bytes must live until IMG_Load_RW
        // has finished and closed the stream.
        rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    } else {
        rw = SDL_RWFromFile(p.c_str(), "rb");
    }
    if (!rw) return nullptr;
    // IMG_Load_RW recognises the format by its bytes, so extensionless downloads work.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return nullptr;
    // Tested before the conversion, as the ARGB8888 copy has an alpha channel whatever the file
    // had.
    if (opaque) *opaque = s->format->Amask == 0 && detail::surfaceIsOpaque(s);
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return conv;
}

float variantFactorOf(const std::string& requested, const std::filesystem::path& chosen) {
    std::string c = chosen.filename().string();
    std::string r = std::filesystem::path(requested).filename().string();
    if (c == r) return 1;
    return 2; // "@2x" and "-568h@2x" are made for twice the content size
}
} // namespace

float Engine::viewHeightFor(int screenW, int screenH) {
    // Without a usable screen size the height is 1.775 times the width, the same shape as the
    // constructor's fallback of 640 by 1136.
    if (screenW <= 0 || screenH <= 0) return kViewWidth * 1136.0f / 640.0f;
    return kViewWidth * static_cast<float>(screenH) / static_cast<float>(screenW);
}

float Engine::viewHeight() const { return viewHeightFor(config_.screenW, config_.screenH); }

float Engine::contentScale() const {
    return config_.screenW > 0 ? static_cast<float>(config_.screenW) / kViewWidth : 1.0f;
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), clock_(std::make_shared<Clock>()), random_(config_.seed),
      timers_(std::make_unique<Timers>(*clock_)), transitions_(std::make_unique<Transitions>(*clock_)),
      stage_(std::make_shared<Group>()), top_(std::make_shared<Group>()), impl_(std::make_unique<Impl>()),
      alive_(std::make_shared<bool>(true)) {
    // Set before the backend and the text scale are made, as both use these sizes.
    if (config_.screenW <= 0) config_.screenW = 640;
    if (config_.screenH <= 0) config_.screenH = 1136;
    stage_->setName("stage");
    top_->setName("stageLayer");
    stage_->insert(top_);
    impl_->imgOk = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) != 0;
    impl_->backend = config_.headless ? detail::makeHeadlessBackend(config_.screenW, config_.screenH)
                                      : detail::makeWindowBackend(config_);
    float pxPerUnit = contentScale();
    if (impl_->backend) {
        // Texts start at the scale of the real output, which can differ from the configured screen
        // size.
        pxPerUnit =
            detail::letterbox(impl_->backend->outputW(), impl_->backend->outputH(), kViewWidth, viewHeight()).scale;
    }
    impl_->text = std::make_shared<detail::TextSystem>(config_.resourceDir, config_.fonts, pxPerUnit);
    impl_->lastTicks = SDL_GetTicks64();
    clock_->setWireFromSystem(config_.wireTimeFromSystem);
    // A null stats_ switches off all frame timing, and a headless engine then skips drawing in
    // frame().
    if (config_.frameStats) stats_ = std::make_unique<FrameStats>();
}

Engine::~Engine() {
    // Goes first: a Scope that ends after the engine finds its weak pointer expired and leaves the
    // registration maps alone.
    alive_.reset();
    // Decodes queued and not begun are skipped; one under way ends before SDL goes.
    impl_->stopDecoding->store(true);
    impl_->decoders.clear();
    impl_->pictures.clear();
    impl_->textures.invalidateAll(); // before the renderer goes
    impl_->backend.reset();
    impl_->text.reset();
    // No IMG_Quit: it is not reference-counted, and other engines in the process may still load pictures.
}

// A backend without a renderer is not ok, though frames can still be run with it.
bool Engine::ok() const { return impl_->backend && impl_->backend->renderer(); }

// ---- Tree ----

void Engine::ensureTopLayer() {
    // The top layer must be the last child to be drawn over the rest and hit first. Inserting it
    // again moves it to the end, and also puts it back if it was removed.
    if (stage_->numChildren() == 0 || stage_->children().back() != top_) stage_->insert(top_);
}

void Engine::visit(const std::function<void(DisplayObject&, int)>& fn) {
    ensureTopLayer();
    std::function<void(const DisplayPtr&, int)> walk = [&](const DisplayPtr& o, int depth) {
        fn(*o, depth);
        if (auto* g = dynamic_cast<Group*>(o.get())) {
            // A copy, so that fn may change the tree during the walk. Parents are visited before
            // their children, and the stage has depth 0.
            auto kids = g->children();
            for (const auto& c : kids)
                walk(c, depth + 1);
        }
    };
    walk(stage_, 0);
}

TextPtr Engine::addText(Group* parent, TextOptions opts, float x, float y) {
    auto t = std::make_shared<Text>(impl_->text, std::move(opts));
    t->setPosition(x, y);
    if (parent) parent->insert(t);
    return t;
}

std::optional<std::filesystem::path> Engine::resolvePicture(const std::string& name, ImageBase base) const {
    // An empty name would otherwise resolve to the folder itself.
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    if (base == ImageBase::documents) {
        auto p = config_.documentsDir / name;
        // symlink_status does not follow a link, so a link in the documents folder counts as not
        // found. Names there are taken as they are, without trying variants.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec))) return p;
        return std::nullopt;
    }
    // Resource names are tried as variants suited to the content scale, and the first file that
    // exists wins.
    for (const auto& cand : variantCandidates(name, contentScale())) {
        auto p = config_.resourceDir / cand;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

namespace {
std::string describe(ImageBase base, const std::string& name) {
    return base == ImageBase::documents ? "documents/" + name : name;
}
} // namespace

std::shared_ptr<detail::Texture> Engine::pictureTexture(const std::string& name, ImageBase base, bool logMissing,
                                                        std::filesystem::path* source) {
    auto path = resolvePicture(name, base);
    if (!path) {
        if (logMissing) logMissingAsset(describe(base, name));
        return nullptr;
    }
    if (source) *source = *path;
    // Keyed by the resolved path, so that two names leading to the same file share one texture.
    auto it = impl_->pictures.find(path->string());
    if (it != impl_->pictures.end()) return it->second;
    bool opaque = false;
    SDL_Surface* s = nullptr;
    if (auto ready = takePrepared(path->string())) {
        // The swap takes over the surface and leaves null behind. A prepared decode that failed
        // gives null here and is reported as missing, without a second try.
        std::swap(s, ready->surface);
        opaque = ready->opaque;
    } else {
        s = loadSurface(*path, base == ImageBase::documents, &opaque);
    }
    if (!s) {
        if (logMissing) logMissingAsset(describe(base, name)); // present but not a picture
        return nullptr;
    }
    SDL_Renderer* r = impl_->backend ? impl_->backend->renderer() : nullptr;
    std::shared_ptr<detail::Texture> tex;
    if (r) {
        // The surface passes to make and is not freed here; the other branch has to free it
        // itself.
        tex = impl_->textures.make(r, s, variantFactorOf(name, *path), opaque);
    } else {
        // With no renderer the texture carries just the pixel size, so that an object can still be
        // measured.
        tex = std::make_shared<detail::Texture>();
        tex->w = s->w;
        tex->h = s->h;
        SDL_FreeSurface(s);
    }
    if (tex) impl_->pictures[path->string()] = tex;
    return tex;
}

namespace {
// A few decoders: enough to keep a screen's pictures well ahead of its build on a phone's
// cores, without taking every core of a desktop.
std::size_t decoderCount() {
    // hardware_concurrency may return 0 when unknown, which gives one decoder. Three cores give
    // two, and eight are held to four.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}
// How long a finished decode waits to be claimed before dropUnusedTextures may free it.
constexpr auto kPreparedKeep = std::chrono::seconds(5);
} // namespace

bool Engine::preparePictures(const std::vector<PictureRef>& pictures) {
    bool started = false;
    for (const PictureRef& ref : pictures) {
        // Names in the documents folder are checked before they are joined to its path; those that
        // fail are passed over without a log line.
        if (ref.base == ImageBase::documents && !isSafeName(ref.name)) continue;
        auto path = resolvePicture(ref.name, ref.base);
        if (!path) continue;
        const std::string key = path->string();
        // Skips pictures already loaded or requested, so repeating a request costs no second
        // decode.
        if (impl_->pictures.count(key) || impl_->prepared.count(key)) continue;
        // The threads start with the first picture to prepare, so an engine that prepares none has
        // none.
        if (impl_->decoders.empty()) {
            for (std::size_t i = 0; i < decoderCount(); ++i)
                // SDL keeps a decode error per thread, freed only when asked to.
                impl_->decoders.push_back(std::make_unique<detail::Worker>([] { SDL_TLSCleanup(); }));
        }
        auto p = std::make_shared<Prepared>();
        const bool refuseLinks = ref.base == ImageBase::documents;
        // Jobs are dealt out in turn: with three decoders, the fourth picture goes to the first
        // one again.
        detail::Worker& w = *impl_->decoders[impl_->nextDecoder++ % impl_->decoders.size()];
        // The job holds its own reference to p, so the result has somewhere to go even if the map
        // entry is dropped. It gets the path by value, as the local one ends with this round.
        p->job = w.post([p, file = *path, refuseLinks, stop = impl_->stopDecoding] {
            if (!stop->load()) p->surface = loadSurface(file, refuseLinks, &p->opaque);
        });
        impl_->prepared.emplace(key, std::move(p));
        started = true;
    }
    // Also true when this call started nothing but earlier decodes are still running.
    return started || preparingPictures();
}

bool Engine::preparingPictures() const {
    return std::any_of(impl_->prepared.begin(), impl_->prepared.end(),
                       [](const auto& kv) { return !kv.second->job->done(); });
}

std::shared_ptr<Engine::Prepared> Engine::takePrepared(const std::string& path) {
    auto it = impl_->prepared.find(path);
    if (it == impl_->prepared.end()) return nullptr;
    // Taken out of the map at once, so a decode is claimed a single time; from then on the texture
    // cache answers for this path.
    std::shared_ptr<Prepared> p = std::move(it->second);
    impl_->prepared.erase(it);
    // Asked for before its decode ended: waiting for it costs less than decoding again.
    while (!p->job->done())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    return p;
}

bool Engine::hasPicture(const std::string& name, ImageBase base) {
    // Loads the picture rather than just looking for the file, so a file that cannot be decoded
    // gives false and a good one is in the cache afterwards.
    return pictureTexture(name, base, false, nullptr) != nullptr;
}

ImagePtr Engine::addImage(Group* parent, const std::string& name, float w, float h, ImageBase base) {
    std::filesystem::path source;
    auto tex = pictureTexture(name, base, true, &source);
    if (!tex) return nullptr;
    auto img = std::make_shared<Image>(tex, w, h);
    // Keeps the resolved path, because setImageMask reads the picture's pixels from the file
    // again.
    img->setSource(source.string());
    if (parent) parent->insert(img);
    return img;
}

SheetPtr Engine::loadImageSheet(const std::string& name, SheetLayout layout, ImageBase base) {
    // An image without a parent serves to load the texture; it goes when this returns, while the
    // sheet keeps the texture.
    auto probe = addImage(nullptr, name, 0, 0, base);
    if (!probe) return nullptr;
    return std::make_shared<ImageSheet>(probe->texture(), std::move(layout), probe->texture()->variantFactor);
}

SpritePtr Engine::addSprite(Group* parent, const SheetPtr& sheet, std::vector<SpriteSequence> sequences) {
    if (!sheet) return nullptr;
    auto s = std::make_shared<Sprite>(sheet, std::move(sequences), std::weak_ptr<const Clock>(clock_));
    // Held weakly: frame() steps the sprite while someone else owns it and drops the entry
    // afterwards.
    sprites_.push_back(s);
    if (parent) parent->insert(s);
    return s;
}

bool Engine::setImageMask(Image& image, const std::string& maskName, float sx, float sy, ImageBase base) {
    auto maskPath = resolvePicture(maskName, base);
    SDL_Renderer* r = impl_->backend ? impl_->backend->renderer() : nullptr;
    // Masking works on pixels read from the file and needs a renderer for the result. Without one,
    // or for an image with no source, the image stays as it was.
    if (!maskPath || image.source().empty() || !r) {
        if (!maskPath) logMissingAsset(describe(base, maskName));
        return false;
    }
    const std::filesystem::path source(image.source());
    // Joining "" and taking the parent gives the folder one form, so "docs" and "docs/" compare
    // alike.
    SDL_Surface* img = loadSurface(source, source.parent_path() == (config_.documentsDir / "").parent_path());
    SDL_Surface* mask = loadSurface(*maskPath, base == ImageBase::documents);
    if (!img || !mask) {
        if (img) SDL_FreeSurface(img);
        if (mask) SDL_FreeSurface(mask);
        if (!mask) logMissingAsset(describe(base, maskName));
        return false;
    }
    // The mask's natural size in the image's local units, centred on the image.
    float mf = variantFactorOf(maskName, *maskPath);
    // A mask 200 pixels wide with factor 2 and sx 1.5 covers 200 / 2 * 1.5 = 150 units.
    float mw = static_cast<float>(mask->w) / mf * sx, mh = static_cast<float>(mask->h) / mf * sy;
    float iw = image.width(), ih = image.height();
    SDL_LockSurface(img);
    SDL_LockSurface(mask);
    for (int py = 0; py < img->h; ++py) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(img->pixels) + py * img->pitch);
        for (int px = 0; px < img->w; ++px) {
            // Takes the pixel's centre as an offset from the image's centre, in units: for 100
            // pixels shown 50 units wide, pixel 0 gives (0.005 - 0.5) * 50 = -24.75.
            float u = ((static_cast<float>(px) + 0.5f) / static_cast<float>(img->w) - 0.5f) * iw;
            float v = ((static_cast<float>(py) + 0.5f) / static_cast<float>(img->h) - 0.5f) * ih;
            // Stays 0 outside the mask, so image pixels the mask does not reach become fully
            // transparent.
            float m = 0;
            if (mw > 0 && mh > 0) {
                // floor sends a value just left of the mask, such as -0.3, to -1, which the range
                // test rejects; a plain cast would give 0 and repeat the edge pixel.
                int mx = static_cast<int>(std::floor((u / mw + 0.5f) * static_cast<float>(mask->w)));
                int my = static_cast<int>(std::floor((v / mh + 0.5f) * static_cast<float>(mask->h)));
                if (mx >= 0 && my >= 0 && mx < mask->w && my < mask->h) {
                    Uint32 mp = reinterpret_cast<Uint32*>(static_cast<Uint8*>(mask->pixels) + my * mask->pitch)[mx];
                    float a = static_cast<float>((mp >> 24) & 0xff) / 255.0f;
                    // Brightness weighted by colour, then multiplied by the mask's own alpha:
                    // opaque white keeps the pixel, while black or a transparent spot hides it.
                    float lum =
                        (0.299f * static_cast<float>((mp >> 16) & 0xff) +
                         0.587f * static_cast<float>((mp >> 8) & 0xff) + 0.114f * static_cast<float>(mp & 0xff)) /
                        255.0f;
                    m = lum * a;
                }
            }
            Uint32 p = row[px];
            // The mask scales the alpha the picture already has, and the colour bits stay: alpha
            // 200 with m 0.5 becomes 100.
            auto alpha = static_cast<Uint32>(std::lround(static_cast<float>((p >> 24) & 0xff) * m));
            row[px] = (p & 0x00ffffffu) | (alpha << 24);
        }
    }
    SDL_UnlockSurface(mask);
    SDL_UnlockSurface(img);
    // The result is not put in the picture cache, so other images of the same file keep their
    // unmasked texture. The variant factor carries over, as the pixel size is unchanged.
    auto tex = impl_->textures.make(r, img, image.texture() ? image.texture()->variantFactor : 1);
    SDL_FreeSurface(mask);
    if (!tex) return false;
    image.setTexture(tex);
    return true;
}

std::size_t Engine::dropUnusedTextures() {
    const auto now = std::chrono::steady_clock::now();
    const std::size_t unclaimed = std::erase_if(impl_->prepared, [now](const auto& kv) {
        // done() is asked first, as a worker may still be writing to an unfinished entry.
        return kv.second->job->done() && now - kv.second->at > kPreparedKeep;
    });
    // A use count of 1 means that the cache holds the last reference. The result adds the
    // unclaimed decodes to the textures dropped.
    return unclaimed + std::erase_if(impl_->pictures, [](const auto& kv) { return kv.second.use_count() == 1; });
}

std::size_t Engine::cachedTextureCount() const { return impl_->pictures.size(); }

std::size_t Engine::openFontCount() const { return impl_->text ? impl_->text->openFontCount() : 0; }

// ---- Registrations ----

ListenerId Engine::addFrameListener(std::function<void()> fn, Scope& owner) {
    // Frame listeners, hooks, platform listeners and waits draw from one rising counter; frame()
    // compares ids with it to leave out listeners added during the frame.
    const ListenerId id{nextId_++};
    frameListeners_[id.value] = std::move(fn);
    // The weak pointer is checked before this is used, because the scope may end after the engine.
    owner.onEnd([w = std::weak_ptr<bool>(alive_), this, id] {
        if (!w.expired()) removeFrameListener(id);
    });
    return id;
}

void Engine::removeFrameListener(ListenerId id) { frameListeners_.erase(id.value); }

ListenerId Engine::addFrameHook(FramePhase phase, std::function<void()> fn, Scope& owner) {
    const ListenerId id{nextId_++};
    hooks_[id.value] = Hook{phase, std::move(fn)};
    owner.onEnd([w = std::weak_ptr<bool>(alive_), this, id] {
        if (!w.expired()) removeFrameHook(id);
    });
    return id;
}

void Engine::removeFrameHook(ListenerId id) { hooks_.erase(id.value); }

ListenerId Engine::addPlatformListener(std::function<bool(const PlatformEvent&)> fn, Scope& owner) {
    const ListenerId id{nextId_++};
    platform_[id.value] = std::move(fn);
    owner.onEnd([w = std::weak_ptr<bool>(alive_), this, id] {
        if (!w.expired()) removePlatformListener(id);
    });
    return id;
}

void Engine::removePlatformListener(ListenerId id) { platform_.erase(id.value); }

ListenerId Engine::addRealTimeWait(std::function<bool()> waiting, Scope& owner) {
    const ListenerId id{nextId_++};
    realTimeWaits_[id.value] = std::move(waiting);
    owner.onEnd([w = std::weak_ptr<bool>(alive_), this, id] {
        if (!w.expired()) removeRealTimeWait(id);
    });
    return id;
}

void Engine::removeRealTimeWait(ListenerId id) { realTimeWaits_.erase(id.value); }

bool Engine::injectPlatformEvent(const PlatformEvent& ev) {
    // The ids are gathered first, so listeners can be added or removed while the event is offered
    // round.
    std::vector<std::uint64_t> ids;
    for (auto& kv : platform_)
        ids.push_back(kv.first);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto f = platform_.find(*it);
        if (f == platform_.end()) continue;
        // Called through a copy, so a listener that removes itself does not destroy the function
        // it is running in.
        auto fn = f->second;
        bool taken = false;
        guarded("platform listener", [&] { taken = fn && fn(ev); });
        if (taken) return true;
    }
    // Reached when no listener took the event, so a listener can hold back an exit by returning
    // true.
    if (ev.type == PlatformEvent::Type::exit) quit_ = true;
    return false;
}

// ---- Text input and the system browser ----

void Engine::setTextInput(bool on) {
    if (impl_->backend) impl_->backend->setTextInput(on);
}

void Engine::setTextInputArea(const Rect& content) {
    if (impl_->backend) impl_->backend->setTextInputArea(*this, content);
}

bool Engine::openSystemUrl(const std::string& url) {
    // On the virtual clock no browser opens, and the call reports success so that the app carries
    // on.
    if (virtualClock()) return true;
    return impl_->backend && impl_->backend->openUrl(url);
}

// ---- Touch ----

DisplayObject* Engine::hitIn(DisplayObject* o, float x, float y, bool& covered) {
    covered = false;
    // A hidden group ends the search here, so its children cannot be hit either.
    if (!hittable(*o)) return nullptr;
    if (auto* g = dynamic_cast<Group*>(o)) {
        if (g->clip()) {
            float lx, ly;
            g->contentToLocal(x, y, lx, ly);
            if (!g->clip()->contains(lx, ly)) return nullptr;
        }
        const auto& kids = g->children();
        // Goes from front to back. A child that covers the point but has no listeners does not
        // block those behind it.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            bool c = false;
            if (DisplayObject* f = hitIn(it->get(), x, y, c)) {
                covered = true;
                return f;
            }
            covered = covered || c;
        }
        // A group takes the touch itself only where a child covers the point, not in the gaps
        // between children.
        return covered && g->hasTouchListeners() ? g : nullptr;
    }
    covered = o->containsContentPoint(x, y);
    return covered && o->hasTouchListeners() ? o : nullptr;
}

DisplayObject* Engine::hitTest(float x, float y) {
    ensureTopLayer();
    bool covered = false;
    auto modal = modal_.lock();
    // With a modal layer on the stage, only the top layer and the modal's own subtree can be hit.
    if (modal && !modal->detachedFromStage()) {
        if (DisplayObject* f = hitIn(top_.get(), x, y, covered)) return f;
        // The search below starts at the modal and skips the stage, so the stage's own visibility
        // has to be tested here.
        if (!hittable(*stage_)) return nullptr;
        return hitIn(modal.get(), x, y, covered);
    }
    return hitIn(stage_.get(), x, y, covered);
}

void Engine::setFocus(const std::shared_ptr<DisplayObject>& obj, int id) {
    // Setting a focus creates the touch entry if needed; clearing one leaves an unknown id without
    // an entry.
    if (obj)
        touches_[id].focus = obj;
    else if (auto it = touches_.find(id); it != touches_.end())
        it->second.focus.reset();
}

DisplayObject* Engine::focus(int id) const {
    auto it = touches_.find(id);
    if (it == touches_.end()) return nullptr;
    auto f = it->second.focus.lock();
    // A focused object that was removed no longer counts, even while someone else keeps it alive.
    return f && !f->detachedFromStage() ? f.get() : nullptr;
}

void Engine::setModalBlocker(const std::shared_ptr<DisplayObject>& layer) { modal_ = layer; }

bool Engine::injectTouch(TouchPhase phase, float x, float y, int id) {
    auto [slot, fresh] = touches_.try_emplace(id);
    TouchState& st = slot->second;
    if (phase == TouchPhase::began || fresh) { // a touch first seen moving starts where it is
        st.xStart = x;
        st.yStart = y;
        st.down = true;
        // A touch id can be used again, so a new touch must not inherit the focus of the last one.
        if (phase == TouchPhase::began) st.focus.reset();
    }
    TouchEvent ev{phase, x, y, st.xStart, st.yStart, id, nullptr};
    bool taken = false;
    auto focused = st.focus.lock();
    if (focused && !focused->detachedFromStage()) {
        guarded("touch listener", [&] { focused->dispatchTouch(ev); });
        // The focused object takes the touch whatever its listeners return, even if one threw.
        taken = true;
    } else {
        DisplayObject* hit = hitTest(x, y);
        // Hold the whole chain: a listener may remove any of it.
        std::vector<DisplayPtr> chain;
        // The touch climbs from the object hit to the root until a listener takes it.
        for (DisplayObject* o = hit; o; o = o->parent()) {
            if (auto sp = o->weak_from_this().lock()) chain.push_back(std::move(sp));
        }
        for (const auto& o : chain) {
            if (!o->hasTouchListeners()) continue;
            guarded("touch listener", [&] { taken = o->dispatchTouch(ev); });
            if (taken) break;
        }
        auto modal = modal_.lock();
        if (!taken && modal && !modal->detachedFromStage()) taken = true; // the blocker takes the rest
    }
    // Erased after the dispatch, so that listeners of the last phase still find the focus and the
    // start position.
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) touches_.erase(id);
    return taken;
}

// ---- Frame loop ----

void Engine::runPhase(FramePhase p) {
    std::vector<std::uint64_t> ids;
    for (auto& [id, h] : hooks_) {
        if (h.phase == p) ids.push_back(id);
    }
    for (const std::uint64_t id : ids) {
        // Looked up again by id: a hook removed by an earlier one is skipped, and one added now
        // waits for the phase's next run.
        auto it = hooks_.find(id);
        if (it == hooks_.end()) continue;
        auto fn = it->second.fn;
        guarded("frame hook", [&] {
            if (fn) fn();
        });
    }
}

namespace {
std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
double msSince(std::int64_t startNs) { return static_cast<double>(steadyNs() - startNs) / 1e6; }
} // namespace

bool Engine::waitingOnOutside() {
    if (!config_.paceToRealTime) return false;
    // Copied, so a wait may remove itself or others while it is asked.
    std::vector<std::function<bool()>> waits;
    for (const auto& kv : realTimeWaits_)
        waits.push_back(kv.second);
    bool waiting = false;
    for (const auto& w : waits) {
        guarded("real-time wait", [&] { waiting = w && w(); });
        if (waiting) return true;
    }
    return false;
}

// While the app waits on the outside world, the frame due at app time `frameAt` does not
// start before as much real time has passed since the wait began. Frames that fell behind
// (a slow one) run at once, so app time trails real time while anything is awaited. The
// wait ends early once nothing is awaited any more (the reply is in and only needs
// delivering): app time never runs on while a reply is still to come.
void Engine::keepToRealTime(std::int64_t frameAt) {
    constexpr std::int64_t kSliceNs = 1'000'000;
    while (waitingOnOutside()) {
        // Set when a wait begins and kept from frame to frame until nothing is awaited, so that
        // rounding of single frames does not add up.
        if (!pace_) pace_ = PaceAnchor{steadyNs(), clock_->now()};
        // With an anchor at app time 1000, a frame for 1050 is due 50 ms of real time after the
        // wait began.
        const std::int64_t dueNs = pace_->steadyNs + (frameAt - pace_->appMs) * 1'000'000;
        const std::int64_t aheadNs = dueNs - steadyNs();
        if (aheadNs <= 0) return;
        // Sleeps at most one millisecond at a time, so the end of a wait is noticed soon.
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(aheadNs, kSliceNs)));
    }
    pace_.reset();
}

void Engine::frame() {
    // Listeners added from here on first run next frame.
    const std::uint64_t lastListener = nextId_ - 1;
    frames_++;
    if (virtualClock()) {
        // Computed from the frame count rather than by adding a rounded step, so no drift builds
        // up: at 60 frames a second, the first three frames would fall at 17, 33 and 50.
        auto target = static_cast<std::int64_t>(std::llround(static_cast<double>(frames_) * 1000.0 / kFps));
        // The wait comes before the clock moves, so app time stands still until the frame is due.
        keepToRealTime(target);
        clock_->advance(target - clock_->now());
    } else {
        Uint64 t = SDL_GetTicks64();
        clock_->advance(static_cast<std::int64_t>(t - impl_->lastTicks));
        impl_->lastTicks = t;
    }
    // The update cost runs from here to the start of rendering and takes in the event pump,
    // timers, transitions and listeners.
    const std::int64_t updateStart = stats_ ? steadyNs() : 0;
    runPhase(FramePhase::network);
    if (impl_->backend) impl_->backend->pumpEvents(*this);
    followOutputScale(*impl_, kViewWidth, viewHeight()); // texts measured this frame see a resize
    runPhase(FramePhase::input);
    timers_->update();
    runPhase(FramePhase::timers);
    transitions_->update();
    std::erase_if(sprites_, [](const std::weak_ptr<Sprite>& w) { return w.expired(); });
    // A copy, as a sprite's update may lead to new sprites being added to the list.
    auto sprites = sprites_;
    for (auto& w : sprites) {
        auto s = w.lock();
        if (s && !s->detachedFromStage()) s->update(clock_->now());
    }
    runPhase(FramePhase::transitions);
    std::vector<std::uint64_t> ids;
    for (auto& kv : frameListeners_) {
        // Keeps out listeners registered since the frame began, for example by a timer above.
        if (kv.first <= lastListener) ids.push_back(kv.first);
    }
    for (const std::uint64_t id : ids) {
        auto it = frameListeners_.find(id);
        if (it == frameListeners_.end()) continue;
        auto fn = it->second;
        guarded("frame listener", [&] {
            if (fn) fn();
        });
    }
    runPhase(FramePhase::frameListeners);
    runPhase(FramePhase::physics);
    const std::int64_t renderStart = stats_ ? steadyNs() : 0;
    // Headless frames are drawn only to measure their cost; saveScreenshot draws for itself.
    if (!config_.headless || stats_) render();
    const double drawMs = stats_ ? msSince(renderStart) : 0;
    // The wait for the display's refresh is no cost of the frame, so it is left out.
    if (!config_.headless && impl_->backend) impl_->backend->present();
    const std::int64_t hooksStart = stats_ ? steadyNs() : 0;
    runPhase(FramePhase::render);
    if (stats_) {
        const double updateMs = static_cast<double>(renderStart - updateStart) / 1e6;
        // The render cost is the drawing plus the render hooks. add returns true when a summary
        // line is to be logged.
        if (stats_->add(frames_, updateMs, drawMs + msSince(hooksStart), sceneOfFrame_ ? sceneOfFrame_() : ""))
            logLine(statsLine(stats_->summary()));
    }
}

void Engine::logFrameStatsByScene() const {
    if (!stats_) return;
    for (const SceneCost& c : stats_->byScene())
        logLine(sceneStatsLine(c));
    char buf[64];
    std::snprintf(buf, sizeof buf, "[stats] peak resident %.1f MB",
                  static_cast<double>(peakResidentMemoryBytes()) / (1024.0 * 1024.0));
    logLine(buf);
}

void Engine::runFrames(int n) {
    for (int i = 0; i < n; ++i)
        frame();
}

void Engine::advance(std::int64_t ms) {
    // Whole frames are played, so the clock can pass the target: with frames at 33 and 50, a
    // target of 37 ends at 50. A negative ms plays none.
    const std::int64_t target = clock_->now() + std::max<std::int64_t>(0, ms);
    while (clock_->now() < target && !interruptSignal())
        frame();
}

void Engine::run() {
    const double frameMs = 1000.0 / kFps;
    // Kept as a double, since a frame is seldom a whole number of milliseconds and the fractions
    // would add up to a wrong rate.
    double next = static_cast<double>(SDL_GetTicks64());
    while (!quit_ && !interruptSignal()) {
        frame();
        // Deadlines move by a fixed step, so a slightly late frame is made up for by a shorter
        // delay after the next.
        next += frameMs;
        double now = static_cast<double>(SDL_GetTicks64());
        if (next > now)
            SDL_Delay(static_cast<Uint32>(next - now));
        else if (now - next > 10 * frameMs)
            next = now; // fell far behind (a stall): do not race to catch up
    }
    logFrameStatsByScene();
}

// ---- Rendering ----

void Engine::render() {
    if (!impl_->backend || !impl_->backend->renderer()) return;
    ensureTopLayer();
    SDL_Renderer* r = impl_->backend->renderer();
    // Repeated here because saveScreenshot calls render without the rest of a frame.
    followOutputScale(*impl_, kViewWidth, viewHeight());
    auto vp = detail::letterbox(impl_->backend->outputW(), impl_->backend->outputH(), kViewWidth, viewHeight());
    SDL_RenderSetClipRect(r, nullptr);
    detail::DrawContext ctx;
    ctx.renderer = r;
    ctx.textures = &impl_->textures;
    ctx.pixelsPerUnit = vp.scale;
    ctx.output = SDL_Rect{0, 0, impl_->backend->outputW(), impl_->backend->outputH()};
    // Limits drawing to the letterboxed area, so that objects beyond the view do not show in the
    // bars.
    ctx.setClip(SDL_Rect{static_cast<int>(std::lround(vp.offX)), static_cast<int>(std::lround(vp.offY)),
                         static_cast<int>(std::lround(kViewWidth * vp.scale)),
                         static_cast<int>(std::lround(viewHeight() * vp.scale))});
    if (stage_->visible() && stage_->alpha() > 0) {
        // Turns content units into pixels and shifts them past the bars; standing on the left, it
        // applies after the stage's own transform.
        Affine toPixels{vp.scale, 0, 0, vp.scale, vp.offX, vp.offY};
        stage_->draw(ctx, toPixels * stage_->localTransform(), stage_->alpha());
    }
    ctx.beginDraw(); // nothing was drawn: the output is still cleared
    SDL_RenderSetClipRect(r, nullptr);
    // The software renderer queues its work; headless, the frame is complete on return.
    if (config_.headless) SDL_RenderFlush(r);
}

bool Engine::saveScreenshot(const std::filesystem::path& path) {
    if (!ok()) return false;
    // Draws anew, so the picture shows the tree as it is now, even if no frame has run since the
    // last change.
    render();
    SDL_Renderer* r = impl_->backend->renderer();
    int w = impl_->backend->outputW(), h = impl_->backend->outputH();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool good = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
                IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    // This text also matches what ScriptRunner counts as a listener failure, so a failed save
    // fails the script line that asked for it.
    if (!good) logLine("[engine] screenshot failed: " + path.string());
    return good;
}

} // namespace engine
