// Gallery pages for the scene manager: one per change effect and one with an overlay,
// each changing over and over in the window; headless, the picture is taken mid-effect.
#include "gallery_pages.hpp"

#include "engine/scenes.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace engine::gallery {
namespace {

constexpr std::int64_t kEffectMs = 800;  // in the window
constexpr std::int64_t kPeriodMs = 2000; // from one change to the next, in the window

const char* const kSceneA = "gallery/sceneA";
const char* const kSceneB = "gallery/sceneB";
const char* const kOverlay = "gallery/overlay";

TextPtr write(Engine& e, Group& g, const std::string& s, float x, float y, float size, Color c) {
    auto t = e.addText(&g, {s, "ProximaNova-Bold", size}, x, y);
    t->setFill(c);
    return t;
}

// A full-screen scene in one colour with its title large in the middle, so that the two
// scenes of a change are told apart at a glance.
class ColourScene : public Scene {
  public:
    ColourScene(std::string title, Color colour) : title_(std::move(title)), colour_(colour) {}

  protected:
    void create(const SceneEvent&) override {
        Engine& e = engine();
        const float w = e.viewWidth(), h = e.viewHeight();
        addRect(&view(), w / 2, h / 2, w, h)->setFill(colour_);
        addCircle(&view(), w / 2, h * 0.45f, 80)->setFill(1, 1, 1, 0.25f);
        for (int i = 0; i < 6; ++i) // stripes show how far a slide has come
            addRect(&view(), w * (i + 0.5f) / 6, h * 0.8f, w / 12, 40)->setFill(1, 1, 1, 0.5f);
        write(e, view(), title_, w / 2, h * 0.45f, 40, Color{1, 1, 1, 1});
        write(e, view(), id(), w / 2, h * 0.45f + 50, 12, Color{1, 1, 1, 0.8f});
    }

  private:
    std::string title_;
    Color colour_;
};

// A panel over a dimmed host, naming the scene beneath it.
class PanelOverlay : public Scene {
  protected:
    void create(const SceneEvent&) override {
        Engine& e = engine();
        const float w = e.viewWidth(), h = e.viewHeight();
        addRect(&view(), w / 2, h / 2, w, h)->setFill(0, 0, 0, 0.45f);
        const float y = h * 0.72f; // below the host's title, which stays in sight
        auto panel = addRoundedRect(&view(), w / 2, y, 240, 120, 16);
        panel->setFill(0.96f, 0.96f, 0.92f);
        panel->setStrokeColor(0.2f, 0.2f, 0.25f);
        panel->setStrokeWidth(3);
        write(e, view(), "overlay", w / 2, y - 20, 28, Color{0.15f, 0.15f, 0.2f, 1});
        write(e, view(), "host: " + (host() ? host()->id() : std::string("none")), w / 2, y + 25, 13,
              Color{0.3f, 0.3f, 0.35f, 1});
    }
};

struct Spec {
    const char* title;
    const char* effect; // "" = none
    const char* what;   // the caption's first line
    double shotAt;      // headless: fraction of the effect done when the picture is taken
    bool overlay;
};

struct PageLife {
    std::unique_ptr<SceneManager> scenes;
    Scope scope; // the changing timer; declared last so that it ends first
};

PageState build(PageContext& c, const Spec& spec) {
    Engine& e = c.engine;
    auto life = std::make_shared<PageLife>();
    life->scenes = std::make_unique<SceneManager>(e);
    SceneManager& m = *life->scenes;
    c.view.insert(m.layer().shared_from_this()); // goes with the page's view
    m.registerScene(kSceneA, [] { return std::make_unique<ColourScene>("scene A", Color{0.16f, 0.32f, 0.72f, 1}); });
    m.registerScene(kSceneB, [] { return std::make_unique<ColourScene>("scene B", Color{0.86f, 0.46f, 0.1f, 1}); });
    m.registerScene(kOverlay, [] { return std::make_unique<PanelOverlay>(); });

    const bool none = spec.effect[0] == '\0';
    const std::int64_t time = none           ? 0
                              : c.screenshot ? std::llround(static_cast<double>(kScreenshotDelayMs) / spec.shotAt)
                                             : kEffectMs;
    std::string detail = none ? "no effect" : std::string(spec.effect) + ", " + std::to_string(time) + " ms";
    if (c.screenshot && !none) detail += ", picture at " + std::to_string(kScreenshotDelayMs) + " ms";
    const float w = e.viewWidth();
    addRect(&c.view, w / 2, 28, w, 56)->setFill(0, 0, 0, 0.7f);
    write(e, c.view, spec.title, w / 2, 14, 16, Color{1, 1, 1, 1});
    write(e, c.view, spec.what, w / 2, 33, 11, Color{0.85f, 0.85f, 0.85f, 1});
    write(e, c.view, detail, w / 2, 47, 11, Color{0.6f, 0.9f, 1, 1});

    m.changeScene(kSceneA);
    SceneOptions options;
    options.effect = spec.effect;
    options.time = time;
    const bool overlay = spec.overlay;
    auto change = [&m, options, overlay] {
        if (!overlay)
            m.changeScene(m.currentSceneId() == kSceneA ? kSceneB : kSceneA, options);
        else if (m.overlayId().empty())
            m.openOverlay(kOverlay, options);
        else
            m.closeOverlay("fromRight", options.time);
    };
    if (c.screenshot)
        change();
    else
        e.timers().schedule(kPeriodMs, change, life->scope, 0);
    return life;
}

PageBuilder page(Spec spec) {
    return [spec](PageContext& c) { return build(c, spec); };
}

const GalleryPageRegistration kNone{"scenes: none",
                                    page({"Scenes: none", "", "the new scene replaces the old at once", 1, false}), 10};
const GalleryPageRegistration kFade{
    "scenes: fade", page({"Scenes: fade", "fade", "the old scene fades out, then the new one in", 0.75, false}), 11};
const GalleryPageRegistration kCrossFade{
    "scenes: crossFade", page({"Scenes: crossFade", "crossFade", "the old scene fades into the new one", 0.5, false}),
    12};
const GalleryPageRegistration kFromRight{
    "scenes: fromRight",
    page({"Scenes: fromRight", "fromRight", "the new scene slides in from the right over the old", 0.5, false}), 13};
const GalleryPageRegistration kOverlayPage{
    "scenes: overlay",
    page({"Scenes: overlay", "fade", "an overlay over scene A fades in, leaves to the right", 0.5, true}), 14};

} // namespace
} // namespace engine::gallery
