// Headless rendering read back from screenshots (a few known pixels), pictures and
// their variants, masks, sprites, and the text cache.
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scope.hpp"

#include "../../src/core/internal.hpp"

#include "engine_test/log_capture.hpp"
#include "engine_test/temp_folder.hpp"
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Channels are plain ints in 0..255, so near() can subtract two of them and get a negative
// difference without wrapping.
struct Rgba {
    int r, g, b, a;
};

// Writes a w x h PNG; `paint(x, y)` gives each pixel as 0xAARRGGBB.
void writePng(const fs::path& p, int w, int h, const std::function<Uint32(int, int)>& paint) {
    // Callers name nested paths such as res/images/a.png, so the folders are made first; folders
    // already there are left as they are.
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        // The pitch is the length of a row in bytes and can be more than 4 * w, so the step to row
        // y is taken on a byte pointer before the cast to whole pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x)
            row[x] = paint(x, y);
    }
    ASSERT_EQ(IMG_SavePNG(s, p.c_str()), 0);
    SDL_FreeSurface(s);
}

// The default 8 x 8 is enough for one flat colour, since a picture is stretched to the size given
// to addImage.
void writeSolid(const fs::path& p, Uint32 argb, int w = 8, int h = 8) {
    writePng(p, w, h, [argb](int, int) { return argb; });
}

// A screenshot read back for probing. It owns one surface, converted to ARGB8888 so that at() can
// use fixed shifts whatever format the PNG decoded to. If the file can't be loaded or converted, s
// stays null and at() must not be called.
struct Shot {
    SDL_Surface* s = nullptr;
    explicit Shot(const fs::path& p) {
        SDL_Surface* raw = IMG_Load(p.c_str());
        if (raw) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    // Takes pixels from the top left corner, not content units, and does no bounds check. The
    // stored value 0xff2040a0 comes back as r 0x20, g 0x40, b 0xa0, a 0xff.
    Rgba at(int x, int y) const {
        Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
        return Rgba{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), int(p >> 24)};
    }
};

::testing::AssertionResult near(Rgba got, Rgba want, int tol = 6) {
    // Each channel is judged on its own and the limit is included: a wanted 128 with tolerance 6
    // accepts 122 to 134. Alpha is left out of the comparison, so the fourth number of a wanted
    // colour has no effect.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.r << "," << got.g << "," << got.b << " want " << want.r << ","
                                         << want.g << "," << want.b;
}

// Gives each test its own temporary folder with res and docs inside it, and a log capture that
// lives as long as the test. Engines are made in the test bodies, after SetUp, so the folders
// exist by then.
struct RenderFixture : ::testing::Test {
    engine::testing::TempFolder root{"engine-render"};
    engine::testing::LogCapture log{true};
    void SetUp() override {
        fs::create_directories(root / "res");
        fs::create_directories(root / "docs");
        // A missing asset is logged once however often it is asked for. Clearing that record here
        // keeps the counts of a test from depending on the tests run before it in the same
        // process.
        engine::resetMissingAssets();
    }
    // At the default 320 x 480 one content unit is one pixel, so most tests probe at the
    // coordinates they draw at. With 640 x 960 a unit becomes two pixels.
    engine::EngineConfig config(int w = 320, int h = 480) {
        engine::EngineConfig c;
        c.screenW = w;
        c.screenH = h;
        c.resourceDir = root / "res";
        c.documentsDir = root / "docs";
        return c;
    }
    int count(const std::string& line) const { return log.count(line); }
};

TEST_F(RenderFixture, ShapesPaintTheirPixels) {
    engine::Engine e(config());
    ASSERT_TRUE(e.ok());
    auto scene = engine::addGroup(&e.stage());
    // Positions are centres: this square covers 30..70 both ways, which is why the probe at x = 31
    // finds its left edge.
    auto red = engine::addRect(scene.get(), 50, 50, 40, 40);
    red->setFill(1, 0, 0);
    // Half of blue 255 over the black background gives the 128 that the alpha probe wants.
    auto half = engine::addRect(scene.get(), 150, 50, 40, 40);
    half->setFill(0, 0, 1);
    half->setAlpha(0.5f);
    // The probe at y = 52 is about 2 of 100 units down, so red is near 0.98 * 255 = 250 and blue
    // near 5; at y = 148 the two are swapped.
    auto grad = engine::addRect(scene.get(), 250, 100, 40, 100); // y 50..150
    grad->setFillGradient({1, 0, 0, 1}, {0, 0, 1, 1});
    auto hidden = engine::addRect(scene.get(), 50, 150, 40, 40);
    hidden->setVisible(false);
    // The corner probe at (24, 224) is 26 units left of and above the centre, about 37 away, so it
    // is inside the bounding square but outside the radius of 30.
    auto circle = engine::addCircle(scene.get(), 50, 250, 30);
    circle->setFill(0, 1, 0);
    // The shape covers 120..180 by 220..280. Its top left arc is centred on (140, 240), and the
    // probe at (122, 222) is about 25 from there, beyond the radius of 20, so it must stay black.
    auto rounded = engine::addRoundedRect(scene.get(), 150, 250, 60, 60, 20);
    rounded->setFill(1, 1, 0);
    auto outline = engine::addRect(scene.get(), 250, 250, 40, 40);
    // With a fill alpha of 0 the inside stays black and the stroke alone is seen, 4 units wide
    // along the edge at x = 230.
    outline->setFill(0, 0, 0, 0);
    outline->setStrokeColor(1, 1, 1);
    outline->setStrokeWidth(4);
    auto line = engine::addLine(scene.get(), 10, 400, 310, 400);
    line->setStrokeWidth(4);
    line->setStrokeColor(0, 1, 1);
    // The container spans 140..180 by 330..370 and its children are placed from its centre. The
    // 300-wide strip would reach from 10 to 310 unclipped, so the probe at x = 200 would be
    // magenta if the clip failed.
    auto box = engine::addContainer(scene.get(), 40, 40);
    box->setPosition(160, 350);
    engine::addRect(box.get(), 0, 0, 300, 20)->setFill(1, 0, 1);
    // The top layer covers scenes even when they are added later.
    engine::addRect(&e.topLayer(), 300, 460, 20, 20)->setFill(1, 1, 1);
    // Added last and at the same place as the white square, so plain insertion order would show
    // red here.
    engine::addRect(&e.stage(), 300, 460, 20, 20)->setFill(1, 0, 0);

    auto png = root / "shot.png";
    ASSERT_TRUE(e.saveScreenshot(png));
    Shot s(png);
    // A fatal check, because the probes below read through this pointer.
    ASSERT_NE(s.s, nullptr);
    EXPECT_EQ(s.s->w, 320);
    EXPECT_EQ(s.s->h, 480);
    struct Probe {
        int x, y;
        Rgba want;
        const char* what;
    };
    for (const Probe& p : std::vector<Probe>{
             {50, 50, {255, 0, 0, 255}, "solid"},
             {31, 50, {255, 0, 0, 255}, "solid edge"},
             {100, 50, {0, 0, 0, 255}, "background"},
             {150, 50, {0, 0, 128, 255}, "alpha"},
             {250, 52, {250, 0, 5, 255}, "gradient top"},
             {250, 148, {5, 0, 250, 255}, "gradient bottom"},
             {50, 150, {0, 0, 0, 255}, "invisible"},
             {50, 250, {0, 255, 0, 255}, "circle"},
             {24, 224, {0, 0, 0, 255}, "circle corner"},
             {150, 250, {255, 255, 0, 255}, "rounded"},
             {122, 222, {0, 0, 0, 255}, "rounded corner"},
             {250, 250, {0, 0, 0, 255}, "outline inside"},
             {230, 250, {255, 255, 255, 255}, "outline edge"},
             {160, 400, {0, 255, 255, 255}, "line"},
             {160, 350, {255, 0, 255, 255}, "clipped inside"},
             {200, 350, {0, 0, 0, 255}, "clipped outside"},
             {300, 460, {255, 255, 255, 255}, "top layer"},
         }) {
        // A non-fatal check, so one run reports each wrong probe by its name.
        EXPECT_TRUE(near(s.at(p.x, p.y), p.want, 8)) << p.what;
    }
}

TEST_F(RenderFixture, ContentScaleMapsUnitsToPixels) {
    // Twice the default size both ways, so the content scale is 2 and the square's 10 units right
    // of the origin end at pixel 20. The probes at 18 and 22 stay two pixels clear of that edge on
    // either side.
    engine::Engine e(config(640, 960));
    auto r = engine::addRect(&e.stage(), 0, 0, 20, 20); // covers units -10..10 -> pixels 0..20
    r->setFill(0, 1, 0);
    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    EXPECT_EQ(s.s->w, 640);
    EXPECT_TRUE(near(s.at(18, 18), {0, 255, 0, 255}));
    EXPECT_TRUE(near(s.at(22, 22), {0, 0, 0, 255}));
}

TEST_F(RenderFixture, PicturesVariantsTintAndSniffing) {
    // The two variants differ in colour, so the screenshot shows which file was really drawn,
    // besides what source() says.
    writeSolid(root / "res/images/a.png", 0xffff0000);
    writeSolid(root / "res/images/a@2x.png", 0xff00ff00);
    writeSolid(root / "docs/fondo_k_12", 0xff0000ff); // a download: no extension
    // This file exists but can't be decoded, which must end as a missing file does: a null picture
    // and one log line.
    std::ofstream(root / "docs/error_page") << "<html>not a picture</html>";
    engine::Engine e(config(640, 960)); // content scale 2: the @2x file is chosen
    auto a = e.addImage(&e.stage(), "images/a.png", 40, 40);
    ASSERT_NE(a, nullptr);
    a->setPosition(40, 40);
    EXPECT_EQ(fs::path(a->source()).filename(), "a@2x.png");
    auto tinted = e.addImage(&e.stage(), "images/a.png", 40, 40);
    tinted->setPosition(120, 40);
    // The fill multiplies the picture's own colour: green 255 * 0.5 gives the 128 probed at pixel
    // (240, 80), which is unit (120, 40) at scale 2.
    tinted->setFill(0.5f, 0.5f, 0.5f);
    auto doc = e.addImage(&e.stage(), "fondo_k_12", 40, 40, engine::ImageBase::documents);
    ASSERT_NE(doc, nullptr);
    doc->setPosition(200, 40);
    EXPECT_EQ(e.cachedTextureCount(), 2u); // the two a.png share one texture

    EXPECT_EQ(e.addImage(&e.stage(), "error_page", 40, 40, engine::ImageBase::documents), nullptr);
    EXPECT_EQ(e.addImage(&e.stage(), "images/none.png", 40, 40), nullptr);
    // Asked for a second time on purpose: the result is null again, but the log count below must
    // still be 1.
    EXPECT_EQ(e.addImage(&e.stage(), "images/none.png", 40, 40), nullptr);
    EXPECT_EQ(count("missing asset: images/none.png"), 1);
    EXPECT_EQ(count("missing asset: documents/error_page"), 1);

    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    EXPECT_TRUE(near(s.at(80, 80), {0, 255, 0, 255}));
    EXPECT_TRUE(near(s.at(240, 80), {0, 128, 0, 255}));
    EXPECT_TRUE(near(s.at(400, 80), {0, 0, 255, 255}));

    // Taking the picture off the stage and letting go of the test's own pointer leaves nothing
    // that shows it. The texture it used stays cached all the same, because the first picture
    // still uses it.
    tinted->removeSelf();
    tinted.reset();
    doc->removeSelf();
    doc.reset();
    EXPECT_EQ(e.dropUnusedTextures(), 1u); // fondo_k_12
    EXPECT_EQ(e.cachedTextureCount(), 1u); // a is still shown
    // A second call finds nothing left to drop, and the texture in use survives it too.
    EXPECT_EQ(e.dropUnusedTextures(), 0u);
}

TEST_F(RenderFixture, TheEngineChoosesTheBestVariantPresent) {
    struct Case {
        int screenW, screenH;
        std::vector<std::string> present; // files beside images/p.png
        std::string chosen;
    };
    // The three screen sizes give scales of 1, 2 and 4. The first three cases have all the files
    // and pick by scale; the last three lack some, and the engine takes what is there, even a
    // larger picture than the scale needs.
    const std::vector<Case> cases = {
        {320, 480, {"p.png", "p@2x.png", "p-568h@2x.png"}, "p.png"},
        {640, 1136, {"p.png", "p@2x.png", "p-568h@2x.png"}, "p@2x.png"},
        {1280, 2272, {"p.png", "p@2x.png", "p-568h@2x.png"}, "p-568h@2x.png"},
        {1280, 2272, {"p.png", "p@2x.png"}, "p@2x.png"}, // falls back a step
        {640, 1136, {"p.png"}, "p.png"},
        {640, 1136, {"p@2x.png"}, "p@2x.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " -> " + c.chosen);
        fs::remove_all(root / "res/images");
        for (const auto& f : c.present)
            writeSolid(root / "res/images" / f, 0xff808080);
        // A new engine for each case, as the screen size is part of its configuration and it keeps
        // its own texture cache.
        engine::Engine e(config(c.screenW, c.screenH));
        auto img = e.addImage(&e.stage(), "images/p.png", 20, 20);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(fs::path(img->source()).filename(), c.chosen);
    }
}

TEST_F(RenderFixture, PicturesAndTextsClampZeroAndNegativeSizes) {
    writeSolid(root / "res/images/a.png", 0xffff0000);
    engine::Engine e(config());
    // A size of zero or less still gives a picture, unlike a missing file, which gives null.
    auto flat = e.addImage(&e.stage(), "images/a.png", -20, 0);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->width(), 0);
    EXPECT_EQ(flat->height(), 0);
    // Width and height are clamped separately: 10 is kept while -3 becomes 0.
    flat->setSize(10, -3);
    EXPECT_EQ(flat->width(), 10);
    EXPECT_EQ(flat->height(), 0);

    // Here -12 is the font size and -50 the wrap width; both are read back as 0.
    engine::TextOptions o{"Hola", "", -12, -50};
    auto t = e.addText(&e.stage(), o);
    EXPECT_EQ(t->size(), 0);
    EXPECT_EQ(t->wrapWidth(), 0);
    // The same clamp holds in the setter, and a text of size 0 measures 0 both ways although its
    // string isn't empty.
    t->setSize(-4);
    EXPECT_EQ(t->size(), 0);
    EXPECT_EQ(t->width(), 0);
    EXPECT_EQ(t->height(), 0);
    e.render(); // nothing to draw, nothing breaks
}

TEST_F(RenderFixture, PictureMaskComposesAlphaOnce) {
    writeSolid(root / "res/white.png", 0xffffffff, 20, 20);
    // Left half white (shows), right half black (hides).
    writePng(root / "res/mask.png", 20, 20, [](int x, int) { return x < 10 ? 0xffffffffu : 0xff000000u; });
    engine::Engine e(config());
    auto img = e.addImage(&e.stage(), "white.png", 40, 40);
    img->setPosition(100, 100);                          // 80..120
    // The picture covers 80..120 and the mask 90..110, so what remains visible is the mask's white
    // half, 90..100. The three probes fall in that strip, in the black half and beyond the mask,
    // where the picture is hidden as well.
    ASSERT_TRUE(e.setImageMask(*img, "mask.png", 1, 1)); // mask is 20 units wide: 90..110 shows left half
    // A mask that can't be found is refused and leaves the earlier one in place, which the probes
    // after it confirm.
    EXPECT_FALSE(e.setImageMask(*img, "nomask.png"));
    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    EXPECT_TRUE(near(s.at(95, 100), {255, 255, 255, 255}));
    EXPECT_TRUE(near(s.at(105, 100), {0, 0, 0, 255}));
    EXPECT_TRUE(near(s.at(85, 100), {0, 0, 0, 255})); // outside the mask
}

// Pictures decoded ahead on workers are shown as if decoded when asked for: the right
// pixels and sizes, an unreadable download refused and logged as before, and nothing
// started for a picture already cached, missing, or named outside the documents folder.
TEST_F(RenderFixture, PreparedPicturesShowAsTheOthers) {
    writeSolid(root / "res/images/p.png", 0xffff0000, 16, 8);
    writeSolid(root / "docs/dl", 0xff0000ff);
    std::ofstream(root / "docs/error_page") << "<html>not a picture</html>";
    engine::Engine e(config());
    using engine::ImageBase;
    // True means that at least one decode was started. The missing picture in the same list
    // doesn't turn the answer to false.
    EXPECT_TRUE(e.preparePictures(
        {{"images/p.png"}, {"dl", ImageBase::documents}, {"error_page", ImageBase::documents}, {"images/none.png"}}));
    // Waits in steps of 1 ms or more, up to 2000 of them, so a worker that never finishes fails
    // the check below and doesn't hang the test.
    for (int i = 0; i < 2000 && e.preparingPictures(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(e.preparingPictures());

    auto p = e.addImage(&e.stage(), "images/p.png", 20, 20);
    ASSERT_NE(p, nullptr);
    // The texture keeps the file's 16 x 8 pixels although the picture is shown at 20 x 20.
    EXPECT_EQ(p->texture()->w, 16);
    EXPECT_EQ(p->texture()->h, 8);
    p->setPosition(40, 40);
    auto dl = e.addImage(&e.stage(), "dl", 20, 20, ImageBase::documents);
    ASSERT_NE(dl, nullptr);
    dl->setPosition(100, 40);
    // The failed decode is noticed when the picture is asked for, and adds up to one log line for
    // preparing and asking together.
    EXPECT_EQ(e.addImage(&e.stage(), "error_page", 20, 20, ImageBase::documents), nullptr);
    EXPECT_EQ(count("missing asset: documents/error_page"), 1);
    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    EXPECT_TRUE(near(s.at(40, 40), {255, 0, 0, 255}));
    EXPECT_TRUE(near(s.at(100, 40), {0, 0, 255, 255}));

    // Nothing is started for any of the three: the first is cached by the addImage above and the
    // second doesn't exist. The third does exist when followed from docs, so it is refused for
    // leaving that folder and not for being absent.
    EXPECT_FALSE(
        e.preparePictures({{"images/p.png"}, {"images/none.png"}, {"../res/images/p.png", ImageBase::documents}}));
}

// The round profile picture (an opaque photo cut by a disk mask), a half-transparent copy of
// an opaque picture, a picture with see-through pixels and one tinted with alpha all blend
// over the opaque background as before; the background and the plain photo are copied.
TEST_F(RenderFixture, OpaquePicturesAreCopiedAndTheOthersBlendAsBefore) {
    writeSolid(root / "res/bg.png", 0xff2040a0);
    writeSolid(root / "res/photo.png", 0xffe0a020, 20, 20);
    writeSolid(root / "res/glass.png", 0x80ffffff);
    // Distances are doubled to stay in whole numbers around the centre at 39.5, so the radius of
    // 40 is compared as 80. Pixel (0, 0) gives 79 * 79 * 2 = 12482, more than 6400, and is black;
    // pixel (40, 40) gives 2 and is white.
    writePng(root / "res/profile_mask@4x.png", 80, 80, [](int x, int y) {
        const int dx = 2 * x - 79, dy = 2 * y - 79;
        return dx * dx + dy * dy <= 80 * 80 ? 0xffffffffu : 0xff000000u;
    });
    engine::Engine e(config());
    auto bg = e.addImage(&e.stage(), "bg.png", 320, 480);
    bg->setPosition(160, 240);
    auto round = e.addImage(&e.stage(), "photo.png", 40, 40);
    round->setPosition(80, 80); // 60..100
    // At scale 0.5 the 80-pixel mask is 40 units wide and covers the picture exactly. The probe at
    // (63, 63) falls near mask pixel (6, 6), where 67 * 67 * 2 = 8978 is over 6400, so the
    // background shows.
    ASSERT_TRUE(e.setImageMask(*round, "profile_mask@4x.png", 0.5f, 0.5f));
    auto half = e.addImage(&e.stage(), "photo.png", 40, 40);
    half->setPosition(160, 80);
    half->setAlpha(0.5f);
    auto glass = e.addImage(&e.stage(), "glass.png", 40, 40);
    glass->setPosition(240, 80);
    auto tinted = e.addImage(&e.stage(), "photo.png", 40, 40);
    tinted->setPosition(80, 160);
    tinted->setFill(1, 1, 1, 0.5f);
    auto plain = e.addImage(&e.stage(), "photo.png", 40, 40);
    plain->setPosition(160, 160);

    EXPECT_TRUE(bg->texture()->opaque);
    // The flag describes the texture alone. The same photo shown at alpha 0.5 or with a
    // half-transparent tint must still blend, which the probes of the mixed colour check. That
    // this one stays opaque also shows that masking the round picture left the shared photo
    // untouched.
    EXPECT_TRUE(plain->texture()->opaque);
    EXPECT_FALSE(round->texture()->opaque); // judged after the mask is composed in
    EXPECT_FALSE(glass->texture()->opaque);

    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    const Rgba back{0x20, 0x40, 0xa0, 255}, photo{0xe0, 0xa0, 0x20, 255};
    // Half of each colour: (0x20 + 0xe0) / 2 = 128, (0x40 + 0xa0) / 2 = 112 and (0xa0 + 0x20) / 2
    // = 96.
    const Rgba mixed{(0x20 + 0xe0) / 2, (0x40 + 0xa0) / 2, (0xa0 + 0x20) / 2, 255};
    struct Probe {
        int x, y;
        Rgba want;
        const char* what;
    };
    for (const Probe& p : std::vector<Probe>{
             {10, 10, back, "background"},
             {80, 80, photo, "round picture inside the disk"},
             {63, 63, back, "round picture's corner, cut away by the mask"},
             {160, 80, mixed, "half-transparent picture"},
             {240, 80, {(0x20 + 0xff) / 2, (0x40 + 0xff) / 2, (0xa0 + 0xff) / 2, 255}, "see-through pixels"},
             {80, 160, mixed, "tinted with alpha"},
             {160, 160, photo, "opaque picture"},
         }) {
        EXPECT_TRUE(near(s.at(p.x, p.y), p.want, 8)) << p.what;
    }
}

// The clear is left out only under an opaque picture shown opaque over the whole window:
// anything less shows black around or through it, never the frame before.
TEST_F(RenderFixture, TheClearIsLeftOutOnlyUnderAnOpaquePictureCoveringTheWindow) {
    writeSolid(root / "res/bg.png", 0xff2040a0);
    struct Case {
        const char* what;
        float w, h, alpha;
        Rgba atEdge; // pixel (318, 240)
        Rgba atCentre;
    };
    // halfBack is the background at half strength over black. Over the white frame before it, red
    // would be about 143 and not 0x10, so a skipped clear is plain to see.
    const Rgba back{0x20, 0x40, 0xa0, 255}, black{0, 0, 0, 255}, halfBack{0x10, 0x20, 0x50, 255};
    // Centred on x = 160, the 300-wide picture spans 10..310, so pixel 318 lies in the bare strip
    // at its right.
    for (const Case& c : std::vector<Case>{
             {"covers the window", 320, 480, 1, back, back},
             {"narrower than the window", 300, 480, 1, black, back},
             {"covers it at half opacity", 320, 480, 0.5f, halfBack, halfBack},
         }) {
        SCOPED_TRACE(c.what);
        engine::Engine e(config());
        auto white = engine::addRect(&e.stage(), 160, 240, 320, 480);
        white->setFill(1, 1, 1);
        e.render(); // the frame before leaves white everywhere
        white->removeSelf();
        auto bg = e.addImage(&e.stage(), "bg.png", c.w, c.h);
        bg->setPosition(160, 240);
        bg->setAlpha(c.alpha);
        ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
        Shot s(root / "s.png");
        EXPECT_TRUE(near(s.at(318, 240), c.atEdge, 8));
        EXPECT_TRUE(near(s.at(160, 240), c.atCentre, 8));
    }
}

TEST_F(RenderFixture, SpritesPlaySequencesAndEndOnce) {
    engine::Scope owner;
    // A 2 x 2 grid of 10 x 10 frames: red, green, blue, white.
    const Uint32 colours[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
    // Frames are numbered from 1, left to right and then down. The pixel (15, 5) has index 0 * 2 +
    // 1 = 1, green, which is sheet frame 2.
    writePng(root / "res/sheet.png", 20, 20, [&](int x, int y) { return colours[(y / 10) * 2 + x / 10]; });
    engine::Engine e(config());
    engine::SheetLayout grid;
    grid.frameW = 10;
    grid.frameH = 10;
    auto sheet = e.loadImageSheet("sheet.png", grid);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->frameCount(), 4);
    // With an empty frame list the sequence runs from a start frame for a count, here 1 to 4 in
    // 400 ms, once. The other one names its frames, 4 then 2, takes 200 ms and repeats without end
    // because its last number is 0.
    engine::SpriteSequence once{"once", {}, 1, 4, 400, 1};
    engine::SpriteSequence pick{"pick", {4, 2}, 1, 1, 200, 0};
    auto sp = e.addSprite(&e.stage(), sheet, {once, pick});
    sp->setPosition(50, 50);
    sp->setScale(4, 4);
    std::vector<std::string> events;
    sp->addSpriteListener([&](const engine::SpriteEvent& ev) { events.push_back(ev.phase); }, owner);
    sp->play();
    std::vector<int> frames;
    // Fifteen frames come to about 500 ms, past the 400 ms of the sequence, so the extra ones show
    // that the last picture is held and that nothing more is sent.
    for (int i = 0; i < 15; ++i) {
        e.frame();
        frames.push_back(sp->sheetFrame());
    }
    // 100 ms a frame, frames at 33, 67, 100, ...: ended at 400 ms, on the last frame.
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4}));
    // A sequence played once reports no loop, and its end is reported a single time although
    // frames go on after it.
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_FALSE(sp->isPlaying());
    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    EXPECT_TRUE(near(s.at(50, 50), {255, 255, 255, 255}));

    sp->setSequence("pick");
    sp->play();
    // Each of the two pictures lasts 100 ms, so the first, sheet frame 4, shows at 33 ms and the
    // second, sheet frame 2, at 133 ms.
    e.runFrames(1); // 33 ms in
    EXPECT_EQ(sp->sheetFrame(), 4);
    e.runFrames(3); // 133 ms in
    EXPECT_EQ(sp->sheetFrame(), 2);
    sp->pause();
    // Time that passes during a pause doesn't count: 500 ms would otherwise be more than two full
    // runs, with loop events to match.
    e.advance(500);
    EXPECT_EQ(sp->sheetFrame(), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "loop"), 0);
    sp->play();
    // 200 ms is exactly one run, so the end is crossed once from wherever in the sequence the
    // sprite starts.
    e.advance(200);
    EXPECT_EQ(std::count(events.begin(), events.end(), "loop"), 1);
    sp->setFrame(1); // shows frame 1 of the sequence (sheet frame 4) and holds it
    e.advance(500);
    EXPECT_EQ(sp->sheetFrame(), 4);
    EXPECT_FALSE(sp->isPlaying());

    // Explicit rectangles given on a 40 x 40 sheet scale to the 20 x 20 texture.
    engine::SheetLayout rects;
    rects.frames = {{0, 0, 20, 20}, {20, 20, 20, 20}};
    rects.sheetW = rects.sheetH = 40;
    auto sheet2 = e.loadImageSheet("sheet.png", rects);
    // The texture is half the stated sheet size, so the second rectangle {20, 20, 20, 20} is read
    // from pixels {10, 10, 10, 10}. Its width for layout stays the 20 that was given.
    EXPECT_EQ(sheet2->framePixels(2), (engine::Rect{10, 10, 10, 10}));
    EXPECT_EQ(sheet2->frameWidth(2), 20);
    EXPECT_EQ(e.loadImageSheet("nosheet.png", grid), nullptr);
}

TEST_F(RenderFixture, SpriteRemovedInsideItsEndedEvent) {
    engine::Scope owner;
    writeSolid(root / "res/sheet.png", 0xffff0000, 20, 10);
    engine::Engine e(config());
    engine::SheetLayout grid;
    grid.frameW = 10;
    grid.frameH = 10;
    auto sp = e.addSprite(&e.stage(), e.loadImageSheet("sheet.png", grid), {{"plop", {}, 1, 2, 100, 1}});
    // Watches the sprite without keeping it alive, to prove at the end that nothing still holds
    // it.
    std::weak_ptr<engine::Sprite> weak = sp;
    int ended = 0;
    sp->addSpriteListener(
        [&](const engine::SpriteEvent& ev) {
            if (ev.phase == "ended") {
                ++ended;
                // Removes the sprite while its own event is being delivered, so the code that
                // sends the event must keep it alive until the listener returns.
                ev.target->removeSelf();
            }
        },
        owner);
    sp->play();
    // With the test's pointer gone the stage keeps the sprite alive, so the removal in the
    // listener is what lets it be freed.
    sp.reset();
    e.advance(500);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(RenderFixture, TextMeasuresWrapsAndCachesItsGlyphs) {
    engine::Engine e(config());
    auto t = e.addText(&e.stage(), {"Hola", "ProximaNova-Regular", 16});
    float w1 = t->width(), h1 = t->height();
    EXPECT_GT(w1, 10);
    EXPECT_GT(h1, 10);
    EXPECT_EQ(t->rasterCount(), 1);
    t->setText("Hola");
    // Colour is applied when drawing and isn't part of the rendered glyphs, so a new fill after
    // setting the same text again costs no new raster.
    t->setFill(1, 0, 0);
    e.render();
    EXPECT_EQ(t->rasterCount(), 1); // same text, no new raster
    t->setText("Hola, ¿qué tal?");
    EXPECT_GT(t->width(), w1);
    EXPECT_EQ(t->rasterCount(), 2);
    t->setSize(32);
    EXPECT_NEAR(t->height(), 2 * h1, 3);

    // With no parent the texts are measured without being shown. A tab is as wide as four spaces.
    auto tab = e.addText(nullptr, {"a\tb", "", 16});
    auto spaces = e.addText(nullptr, {"a    b", "", 16});
    EXPECT_FLOAT_EQ(tab->width(), spaces->width());

    auto lines = e.addText(nullptr, {"uno\ndos", "", 16});
    EXPECT_GT(lines->height(), 1.8f * h1);
    engine::TextOptions wrapped{"una frase bastante larga que no cabe en una sola linea", "", 16, 100,
                                engine::TextAlign::center};
    auto w = e.addText(nullptr, wrapped);
    // A wrapped text is as wide as its wrap width, not as its longest line; the height below shows
    // that it took several lines.
    EXPECT_EQ(w->width(), 100);
    EXPECT_GT(w->height(), 2.5f * h1);

    auto empty = e.addText(nullptr, {"", "", 16});
    EXPECT_EQ(empty->width(), 0);

    // An unknown face still gives a usable text, and asking for it twice logs it once.
    auto unknown = e.addText(nullptr, {"Hola", "NoSuchFace", 16});
    auto again = e.addText(nullptr, {"Hola", "NoSuchFace", 16});
    EXPECT_GT(unknown->width(), 10); // the default face
    EXPECT_GT(again->width(), 10);
    EXPECT_EQ(count("missing asset: NoSuchFace"), 1);
}

TEST_F(RenderFixture, TextDrawsInItsColour) {
    auto cfg = config();
    cfg.fonts["Blocks"] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; // has the full block glyph
    engine::Engine e(cfg);
    auto t = e.addText(&e.stage(), {"██████", "Blocks", 40}, 160, 100);
    t->setFill(0, 1, 0);
    auto g = e.addText(&e.stage(), {"██████", "Blocks", 40}, 160, 300);
    g->setFillGradient({1, 0, 0, 1}, {0, 0, 1, 1});
    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    EXPECT_TRUE(near(s.at(160, 100), {0, 255, 0, 255}, 12));
    // A quarter of the height above and below the centre at y = 300 lands well inside each half of
    // the gradient. Comparing red with blue there holds whatever the exact font metrics are.
    Rgba top = s.at(160, static_cast<int>(300 - g->height() / 4));
    Rgba bottom = s.at(160, static_cast<int>(300 + g->height() / 4));
    EXPECT_GT(top.r, top.b);
    EXPECT_GT(bottom.b, bottom.r);
}

// A text that fits on one line of its wrap width is placed by its alignment as a wrapped
// line would be; one that wraps keeps each line aligned.
TEST_F(RenderFixture, WrappedTextsKeepTheirAlignment) {
    auto cfg = config();
    cfg.fonts["Blocks"] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; // has the full block glyph
    engine::Engine e(cfg);
    struct Case {
        engine::TextAlign align;
        std::string text;
        float y;
    };
    const float boxLeft = 60, boxRight = 260; // wrap width 200 centred on x = 160
    const std::vector<Case> cases = {
        {engine::TextAlign::left, "██", 60},
        {engine::TextAlign::center, "██", 120},
        {engine::TextAlign::right, "██", 180},
        {engine::TextAlign::center, "██ ██ ██ ██ ██ ██ ██ ██ ██", 300},
    };
    std::vector<engine::TextPtr> texts;
    for (const Case& c : cases) {
        auto t = e.addText(&e.stage(), {c.text, "Blocks", 24, 200, c.align}, 160, c.y);
        t->setFill(1, 1, 1);
        texts.push_back(t);
    }
    ASSERT_TRUE(e.saveScreenshot(root / "s.png"));
    Shot s(root / "s.png");
    // Finds the first and last bright pixel of a row, gaps between the blocks included, or -1 and
    // -1 for a dark row. The limit of 128 leaves out the faint pixels at glyph edges.
    auto litSpan = [&](int y) {
        int first = -1, last = -1;
        for (int x = 0; x < 320; ++x) {
            if (s.at(x, y).r > 128) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return std::pair<int, int>{first, last};
    };
    const auto [l0, r0] = litSpan(60);
    const auto [l1, r1] = litSpan(120);
    const auto [l2, r2] = litSpan(180);
    const int width = r0 - l0;
    // An empty row would give -1 - -1 = 0 here, so this stops the test before two blank rows could
    // pass as equally wide.
    ASSERT_GT(width, 20);
    EXPECT_NEAR(l0, boxLeft, 3);
    EXPECT_NEAR((l1 + r1) / 2.0, 160, 3);
    EXPECT_NEAR(r2, boxRight, 3);
    // The same two blocks must measure alike in all three rows: alignment moves the text and
    // doesn't stretch it.
    EXPECT_NEAR(r1 - l1, width, 2);
    EXPECT_NEAR(r2 - l2, width, 2);
    // Texts are centred on their y, so the top is half the height above 300. Fourteen pixels
    // further down is inside the first line of a 24-unit text.
    const float top = 300 - texts[3]->height() / 2;
    const auto [lw, rw] = litSpan(static_cast<int>(top + 14)); // the first of its lines
    EXPECT_GT(texts[3]->height(), 2 * texts[1]->height() - 2);
    EXPECT_NEAR((lw + rw) / 2.0, 160, 4);
}

TEST_F(RenderFixture, FontMapFromTheResourceFolder) {
    fs::create_directories(root / "res/fonts");
    std::ofstream(root / "res/fonts/fontmap.json") << R"({"Display Face": "DejaVuSans-Bold.ttf",
                                                        "Broken": "nowhere.ttf"})";
    // Built directly, without an engine, so resolve() can be checked for names alone. The second
    // argument adds a face from code to those read from fontmap.json.
    engine::detail::TextSystem ts(root / "res", {{"Extra Italic", "DejaVuSans.ttf"}}, 1);
    struct Case {
        std::string name, file;
        bool italic;
    };
    // Names match whatever their case and whether they use hyphens or spaces. The italic flag is
    // set when the name asks for italic but the file found is upright; Lato-BoldItalic.ttf is
    // slanted already, so it stays false. An empty name and an entry whose file doesn't exist both
    // end at Lato-Regular.ttf.
    for (const Case& c : std::vector<Case>{{"display-face", "DejaVuSans-Bold.ttf", false},
                                           {"ProximaNova-Bold", "Lato-Bold.ttf", false},
                                           {"bemio italic", "BebasNeue-Regular.otf", true},
                                           {"Rubrik-Bold", "Lato-Bold.ttf", false},
                                           {"Rubrik Bold Italic", "Lato-BoldItalic.ttf", false},
                                           {"Extra Italic", "DejaVuSans.ttf", true},
                                           {"Broken", "Lato-Regular.ttf", false},
                                           {"", "Lato-Regular.ttf", false}}) {
        auto f = ts.resolve(c.name);
        EXPECT_EQ(f.file.filename().string(), c.file) << c.name;
        EXPECT_EQ(f.syntheticItalic, c.italic) << c.name;
    }
    EXPECT_EQ(count("missing asset: nowhere.ttf"), 1);
}

TEST_F(RenderFixture, FontMapWithFileEntriesAndFallback) {
    fs::create_directories(root / "res2/fonts");
    // The other accepted form of the map: faces sit under "fonts" as objects with a "file", and
    // "fallback" names the face for an empty name in place of the built-in Lato-Regular.ttf.
    std::ofstream(root / "res2/fonts/fontmap.json") << R"({"fonts": {"Display Face": {"file": "DejaVuSans-Bold.ttf"}},
                                                         "fallback": {"file": "DejaVuSans.ttf"}})";
    engine::detail::TextSystem ts(root / "res2", {}, 1);
    EXPECT_EQ(ts.resolve("Display Face").file.filename().string(), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(ts.resolve("").file.filename().string(), "DejaVuSans.ttf");
}

} // namespace
