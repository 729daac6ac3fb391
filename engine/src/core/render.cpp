// Drawing the tree with SDL_Renderer: geometry for shapes, gradients and rotated
// pictures, plain copies for upright pictures (the software renderer's fast path).
#include "internal.hpp"

#include "engine/group.hpp"
#include "engine/image.hpp"
#include "engine/shapes.hpp"
#include "engine/text.hpp"

#include <algorithm>
#include <cmath>

namespace engine::detail {

// Out-of-range input saturates before the cast, so 1.2 gives 255 and -0.1 gives 0 rather than a
// wrapped value. Rounding is to nearest: 0.5 becomes 127.5 and then 128.
Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A solid paint ignores t, so callers may pass anything for it. A gradient mixes all four channels
// linearly, alpha included: alpha 1 at the top and 0 at the bottom gives 0.75 at t = 0.25.
Color paintAt(const Paint& p, float t) {
    if (!p.gradient) return p.top;
    t = std::clamp(t, 0.0f, 1.0f);
    const Color &a = p.top, &b = p.bottom;
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace {
constexpr float kPi = 3.14159265358979323846f;

SDL_FPoint xf(const Affine& m, float x, float y) {
    SDL_FPoint p;
    m.apply(x, y, p.x, p.y);
    return p;
}

// With b and c zero the transform only scales, mirrors and moves, so a local rectangle stays a
// rectangle on screen and two corners describe it. The test is exact: a quarter turn fails it and
// is drawn as geometry.
bool upright(const Affine& m) { return m.b == 0 && m.c == 0; }

// Tolerance in output pixels, about 0.016: a side of 99.995 for a 100-pixel source counts as the
// same size, one of 99.9 is really scaled.
constexpr float kSamePixels = 1.0f / 64;

// Whether `r` covers every pixel of `area`, also after the whole-pixel truncation a
// renderer may apply to a fractional rectangle.
bool covers(const SDL_FRect& r, const SDL_Rect& area) {
    // The edges are tested both as given and truncated. For an area starting at 10 and 100 wide, x
    // = 9.5 with w = 100.5 ends at 110, but truncates to 9 + 100 = 109, one pixel short, so it is
    // refused.
    const auto x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    const auto w = static_cast<int>(r.w), h = static_cast<int>(r.h);
    return r.x <= static_cast<float>(area.x) && r.y <= static_cast<float>(area.y) &&
           r.x + r.w >= static_cast<float>(area.x + area.w) && r.y + r.h >= static_cast<float>(area.y + area.h) &&
           x <= area.x && y <= area.y && x + w >= area.x + area.w && y + h >= area.y + area.h;
}

bool covers(const SDL_Rect& r, const SDL_Rect& area) {
    return r.x <= area.x && r.y <= area.y && r.x + r.w >= area.x + area.w && r.y + r.h >= area.y + area.h;
}

} // namespace

// The inherited alpha scales only the alpha channel; the colour stays unmultiplied, as SDL's
// normal blend mode expects.
SDL_Color toSdl(const Color& c, float alpha) {
    return SDL_Color{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a * alpha)};
}

std::vector<SDL_FPoint> roundedOutline(float x, float y, float w, float h, float r, int perCorner) {
    // A radius of 20 on a 10 x 4 rectangle becomes 2, so corner centres meet but never cross. w
    // and h must not be negative, as clamp needs an upper bound of at least 0.
    r = std::clamp(r, 0.0f, std::min(w, h) / 2);
    std::vector<SDL_FPoint> pts;
    pts.reserve(static_cast<std::size_t>(perCorner) * 4);
    const float cx[4] = {x + w - r, x + w - r, x + r, x + r};
    const float cy[4] = {y + r, y + h - r, y + h - r, y + r};
    // With y growing downwards, -90 degrees points up, so the corners run top right, bottom right,
    // bottom left, top left. The point count depends on `perCorner` alone, even at radius 0, which
    // lets fillRing pair two outlines by index.
    const float start[4] = {-90, 0, 90, 180};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < perCorner; ++i) {
            // Dividing by perCorner - 1 puts the last point on the end of the quarter turn: three
            // points give -90, -45 and 0. A single point would divide by zero without the max; it
            // yields just the start angle, which at radius 0 is the corner itself.
            float deg = start[c] + 90.0f * static_cast<float>(i) / static_cast<float>(std::max(1, perCorner - 1));
            float rad = deg * kPi / 180.0f;
            pts.push_back(SDL_FPoint{cx[c] + r * std::cos(rad), cy[c] + r * std::sin(rad)});
        }
    }
    return pts;
}

void DrawContext::setClip(const SDL_Rect& r) {
    clip = r;
    SDL_RenderSetClipRect(renderer, &clip);
}

// Clears at most once while `cleared` stays set. The call leaves the renderer's draw colour black,
// so a caller that needs its own draw colour must set it afterwards.
void DrawContext::beginDraw() {
    if (cleared) return;
    cleared = true;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer); // the whole target, whatever the clip
}

bool surfaceIsOpaque(SDL_Surface* s) {
    // A colour key makes pixels see-through without any alpha, and palette entries can carry alpha
    // of their own, so both are answered with false. That answer only costs blending; a wrong true
    // would lose transparency.
    if (!s || !s->format || SDL_HasColorKey(s) || SDL_ISPIXELFORMAT_INDEXED(s->format->format)) return false;
    const Uint32 amask = s->format->Amask;
    if (amask == 0) return true;
    // The scan below reads whole 32-bit pixels, so an alpha format of another size is reported as
    // not opaque without a look.
    if (s->format->BytesPerPixel != 4) return false;
    // SDL requires the lock before the pixels of some surfaces, such as RLE-encoded ones, may be
    // read.
    SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; opaque && y < s->h; ++y) {
        // The pitch is in bytes and may exceed the width times four, so rows are stepped to
        // through a byte pointer.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

void DrawContext::fillPolygon(const Affine& world, const std::vector<SDL_FPoint>& pts, const Paint& paint, float alpha,
                              float localTop, float localBottom) {
    // Tested before beginDraw(), so a shape that draws nothing does not bring on the clear either.
    if (pts.size() < 3) return;
    beginDraw();
    float span = localBottom - localTop;
    // The buffers are members so that their capacity is kept from call to call; their contents
    // last only until the next polygon or ring.
    verts.clear();
    indices.clear();
    for (const auto& p : pts) {
        // The position is taken from the untransformed point, so the gradient turns with the
        // shape: y = 15 between 10 and 30 gives 0.25. An empty span gives 0, the top colour, for
        // every point.
        float t = span > 0 ? (p.y - localTop) / span : 0;
        verts.push_back(SDL_Vertex{xf(world, p.x, p.y), toSdl(paintAt(paint, t), alpha), SDL_FPoint{0, 0}});
    }
    // A fan around point 0: four points give triangles 0-1-2 and 0-2-3. This fills the outline
    // properly only if every other point can be seen straight from point 0, as in a convex shape.
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    SDL_RenderGeometry(renderer, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void DrawContext::fillRing(const Affine& world, const std::vector<SDL_FPoint>& outer,
                           const std::vector<SDL_FPoint>& inner, const Color& c, float alpha) {
    // Points are joined by index, so both outlines must be made with the same number of points per
    // corner.
    if (outer.size() != inner.size() || outer.size() < 3) return;
    beginDraw();
    SDL_Color col = toSdl(c, alpha);
    verts.clear();
    indices.clear();
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        verts.push_back(SDL_Vertex{xf(world, outer[i].x, outer[i].y), col, SDL_FPoint{0, 0}});
        verts.push_back(SDL_Vertex{xf(world, inner[i].x, inner[i].y), col, SDL_FPoint{0, 0}});
    }
    for (int i = 0; i < n; ++i) {
        // Outer points sit at even indices and inner ones at odd, and each side of the ring takes
        // two triangles. The modulo closes it: with n = 4, side 3 uses vertices 6 and 7 together
        // with 0 and 1.
        int a = 2 * i, b = 2 * i + 1, c2 = 2 * ((i + 1) % n), d = 2 * ((i + 1) % n) + 1;
        indices.insert(indices.end(), {a, b, c2, b, d, c2});
    }
    SDL_RenderGeometry(renderer, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void DrawContext::drawTexture(const Affine& world, const Texture& t, const SDL_Rect& src, const Rect& dst,
                              const Paint& tint, float alpha) {
    if (!t.drawable() || dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
    // This has to come before the blend mode is compared, since sdl() sets `t.mode` when it makes
    // the texture. It can still return null if the upload fails.
    SDL_Texture* const tex = t.sdl();
    if (!tex) return;
    // An opaque picture shown fully opaque needs no blending: a plain copy is far cheaper
    // (the software renderer blends a scaled picture through two temporary surfaces).
    const bool unblended = t.opaque && alpha >= 1 && tint.top.a >= 1 && (!tint.gradient || tint.bottom.a >= 1);
    const SDL_BlendMode mode = unblended ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    // The remembered mode saves an SDL call per draw. It stays true only while each change to the
    // texture's blend mode also updates `mode`, as here and in sdl().
    if (t.mode != mode) {
        SDL_SetTextureBlendMode(tex, mode);
        t.mode = mode;
    }
    // The texture's colour modulation holds one colour for the whole picture, so a gradient tint
    // needs the per-vertex colours further down.
    if (!tint.gradient && upright(world)) {
        SDL_Color c = toSdl(tint.top, alpha);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        // Under a mirroring transform the two corners swap sides, hence the min and fabs; the
        // mirroring itself is put back by the flip flags below.
        SDL_FPoint p0 = xf(world, dst.x, dst.y), p1 = xf(world, dst.right(), dst.bottom());
        SDL_FRect r{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        // A picture shown at its own size must stay exactly that size: a rounding error
        // of the transform would make the renderer truncate it a pixel short and scale it.
        if (std::fabs(r.w - static_cast<float>(src.w)) < kSamePixels) r.w = static_cast<float>(src.w);
        if (std::fabs(r.h - static_cast<float>(src.h)) < kSamePixels) r.h = static_cast<float>(src.h);
        // All three conditions are needed: a blended picture would show what lies beneath, and a
        // smaller picture or a narrower clip would leave old pixels around it. Setting the flag
        // turns the beginDraw() that follows into a no-op.
        if (!cleared && unblended && covers(r, output) && covers(clip, output)) cleared = true; // nothing shows through
        beginDraw();
        // In an upright transform, the signs of a and d alone tell the mirroring; both negative is
        // a half turn, drawn as both flips.
        int flip = (world.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (world.d < 0 ? SDL_FLIP_VERTICAL : 0);
        if (flip)
            SDL_RenderCopyExF(renderer, tex, &src, &r, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        else
            SDL_RenderCopyF(renderer, tex, &src, &r);
        return;
    }
    beginDraw();
    // The tint travels in the vertex colours here, so modulation left on the texture by an earlier
    // upright draw is set back to neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    // Texture coordinates are fractions of the whole texture: a frame at x = 64, 32 wide, in a
    // 256-pixel sheet runs from 0.25 to 0.375.
    float u0 = static_cast<float>(src.x) / static_cast<float>(t.w),
          v0 = static_cast<float>(src.y) / static_cast<float>(t.h);
    float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(t.w);
    float v1 = static_cast<float>(src.y + src.h) / static_cast<float>(t.h);
    // The top colour goes to the two upper local corners and the bottom colour to the lower two,
    // so a gradient follows the picture's own rotation. A solid tint uses one colour for all four.
    SDL_Color top = toSdl(tint.top, alpha), bottom = toSdl(tint.gradient ? tint.bottom : tint.top, alpha);
    SDL_Vertex v[4] = {
        {xf(world, dst.x, dst.y), top, {u0, v0}},
        {xf(world, dst.right(), dst.y), top, {u1, v0}},
        {xf(world, dst.right(), dst.bottom()), bottom, {u1, v1}},
        {xf(world, dst.x, dst.bottom()), bottom, {u0, v1}},
    };
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, tex, v, 4, idx, 6);
}

// The surface is owned from here on, whatever the outcome: without a renderer it is freed at once.
// A null surface gives a null texture, so the result of a failed conversion can be passed straight
// in.
std::shared_ptr<Texture> TextureRegistry::make(SDL_Renderer* r, SDL_Surface* s, float variantFactor, bool opaque) {
    if (!s) return nullptr;
    if (!r) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->pixels = s;
    t->renderer = r;
    // Judged now because the pixels are gone once sdl() has uploaded them. A caller's true skips
    // the scan.
    t->opaque = opaque || surfaceIsOpaque(s);
    t->w = s->w;
    t->h = s->h;
    t->variantFactor = variantFactor;
    // Expired entries are swept only when the count stands at a multiple of 64 from 128 on, which
    // bounds the pile of dead entries without scanning the list for each new texture.
    if (all_.size() > 64 && all_.size() % 64 == 0) {
        std::erase_if(all_, [](const std::weak_ptr<Texture>& w) { return w.expired(); });
    }
    all_.push_back(t);
    return t;
}

SDL_Texture* Texture::sdl() const {
    // Covers the texture already made, the emptied one and the one without a renderer; in the last
    // two cases the result is null.
    if (tex || !pixels || !renderer) return tex;
    tex = SDL_CreateTextureFromSurface(renderer, pixels);
    // The pixels are freed even when the upload failed, so drawable() turns false and the upload
    // is not tried again.
    SDL_FreeSurface(pixels);
    pixels = nullptr;
    if (!tex) return nullptr;
    // SDL carries the surface's blend mode over to the texture, so it is set outright to make it
    // agree with `mode`.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    mode = SDL_BLENDMODE_BLEND;
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear); // pictures are mostly shown at another size
    return tex;
}

void TextureRegistry::invalidateAll() {
    for (auto& w : all_) {
        // Locking reaches just the textures somebody still holds. Their owners keep the object,
        // but with every pointer null: it no longer draws, and its destructor has nothing left to
        // free.
        if (auto t = w.lock()) {
            if (t->tex) SDL_DestroyTexture(t->tex);
            t->tex = nullptr;
            if (t->pixels) SDL_FreeSurface(t->pixels);
            t->pixels = nullptr;
            t->renderer = nullptr;
        }
    }
    all_.clear();
}

Viewport letterbox(int ow, int oh, float contentW, float contentH) {
    Viewport v;
    if (ow <= 0 || oh <= 0 || contentW <= 0 || contentH <= 0) return v;
    // The smaller ratio fits both sides. Content of 320 x 480 in 1920 x 1080 has ratios 6 and
    // 2.25, so the scale is 2.25, offX is (1920 - 720) / 2 = 600 and offY is 0. Sizes of zero or
    // less keep the default of scale 1 without offsets.
    v.scale = std::min(static_cast<float>(ow) / contentW, static_cast<float>(oh) / contentH);
    v.offX = (static_cast<float>(ow) - contentW * v.scale) / 2;
    v.offY = (static_cast<float>(oh) - contentH * v.scale) / 2;
    return v;
}

} // namespace engine::detail

namespace engine {

using detail::DrawContext;
using detail::paintAt;
using detail::toByte;

void Group::draw(DrawContext& ctx, const Affine& world, float alpha) {
    // Copied because setClip() overwrites `ctx.clip`; the siblings drawn after this group need the
    // old clip back.
    SDL_Rect saved = ctx.clip;
    if (clip_) {
        float xs[4], ys[4];
        world.apply(clip_->x, clip_->y, xs[0], ys[0]);
        world.apply(clip_->right(), clip_->y, xs[1], ys[1]);
        world.apply(clip_->right(), clip_->bottom(), xs[2], ys[2]);
        world.apply(clip_->x, clip_->bottom(), xs[3], ys[3]);
        // The clip is the upright box around the four transformed corners, so a rotated clip lets
        // through more than its own rectangle. Rounding outwards keeps partly covered edge pixels:
        // 10.2 to 20.7 becomes 10 to 21.
        int x0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4)));
        int y0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4)));
        int x1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4)));
        int y1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4)));
        SDL_Rect mine{x0, y0, x1 - x0, y1 - y0}, both{};
        // Intersecting with the clip in force means a nested group can narrow it but not widen it.
        // Returning here needs no restore, as the clip has not been changed yet.
        if (!SDL_IntersectRect(&mine, &saved, &both)) return; // nothing of it is on screen
        ctx.setClip(both);
    }
    // Drawing runs no callbacks, so the children cannot change under us.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* c = children_[i].get();
        // Skipping a group here skips its whole subtree.
        if (!c->visible() || c->alpha() <= 0) continue;
        // The child's transform applies first and the parent's after it. Alphas multiply on the
        // way down: 0.5 inside 0.5 draws at 0.25. Later children are painted over earlier ones.
        c->draw(ctx, world * c->localTransform(), alpha * c->alpha());
    }
    if (clip_) ctx.setClip(saved);
}

void RectShape::draw(DrawContext& ctx, const Affine& world, float alpha) {
    Rect b = localBounds();
    if (fill_.top.a > 0 || (fill_.gradient && fill_.bottom.a > 0)) {
        if (!fill_.gradient && world.b == 0 && world.c == 0) {
            SDL_Color c = detail::toSdl(fill_.top, alpha);
            // Must precede the draw colour set below, because the clear would replace it with
            // black.
            ctx.beginDraw();
            // An opaque fill gives the same pixels unblended, and the software renderer fills
            // unblended several times faster (a screen-sized background is a frame's largest draw).
            SDL_SetRenderDrawBlendMode(ctx.renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(ctx.renderer, c.r, c.g, c.b, c.a);
            float x0, y0, x1, y1;
            world.apply(b.x, b.y, x0, y0);
            world.apply(b.right(), b.bottom(), x1, y1);
            SDL_FRect r{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
            SDL_RenderFillRectF(ctx.renderer, &r);
        } else {
            // A gradient or a turned rectangle cannot be a plain fill, so its four corners go
            // through the polygon path.
            std::vector<SDL_FPoint> pts{{b.x, b.y}, {b.right(), b.y}, {b.right(), b.bottom()}, {b.x, b.bottom()}};
            ctx.fillPolygon(world, pts, fill_, alpha, b.y, b.bottom());
        }
    }
    if (strokeWidth_ > 0 && stroke_.a > 0) {
        // The stroke is centred on the edge, half outside and half inside: a width of 4 on 100 x
        // 50 gives an outer outline of 104 x 54 and an inner one of 96 x 46.
        float s = strokeWidth_ / 2;
        // Radius 0 with one point per corner gives exactly the four corners, so the ring has
        // square joints.
        auto outer = detail::roundedOutline(b.x - s, b.y - s, b.w + 2 * s, b.h + 2 * s, 0, 1);
        auto inner =
            detail::roundedOutline(b.x + s, b.y + s, std::max(0.0f, b.w - 2 * s), std::max(0.0f, b.h - 2 * s), 0, 1);
        ctx.fillRing(world, outer, inner, stroke_, alpha);
    }
}

namespace {
void drawRounded(DrawContext& ctx, const Affine& world, float alpha, const Rect& b, float radius, const Paint& fill,
                 float strokeWidth, const Color& stroke) {
    // The square root of the determinant's size is the mean scale of the transform, which turns
    // the radius into output pixels even under rotation or uneven scaling.
    float px = radius * std::sqrt(std::fabs(world.a * world.d - world.b * world.c));
    // About one point per two pixels of radius: 20 units at scale 2 are 40 pixels, so 20 points
    // per corner. Two is the least that still cuts the corner, and 24 limits the cost of large
    // shapes.
    int seg = std::clamp(static_cast<int>(px / 2.0f), 2, 24);
    if (fill.top.a > 0 || (fill.gradient && fill.bottom.a > 0)) {
        ctx.fillPolygon(world, detail::roundedOutline(b.x, b.y, b.w, b.h, radius, seg), fill, alpha, b.y, b.bottom());
    }
    if (strokeWidth > 0 && stroke.a > 0) {
        float s = strokeWidth / 2;
        // Adding and subtracting half the stroke keeps both arcs on the same centres as the fill's
        // corners, so the stroke has an even width around the bend. Sharing `seg` gives fillRing
        // its equal counts.
        auto outer = detail::roundedOutline(b.x - s, b.y - s, b.w + 2 * s, b.h + 2 * s, radius + s, seg);
        auto inner = detail::roundedOutline(b.x + s, b.y + s, std::max(0.0f, b.w - 2 * s), std::max(0.0f, b.h - 2 * s),
                                            std::max(0.0f, radius - s), seg);
        ctx.fillRing(world, outer, inner, stroke, alpha);
    }
}
} // namespace

void RoundedRect::draw(DrawContext& ctx, const Affine& world, float alpha) {
    drawRounded(ctx, world, alpha, localBounds(), radius_, fill_, strokeWidth_, stroke_);
}

void Circle::draw(DrawContext& ctx, const Affine& world, float alpha) {
    Rect b = localBounds();
    // Half the smaller side as radius makes a circle of square bounds; unequal sides would give a
    // shape with straight flanks.
    drawRounded(ctx, world, alpha, b, std::min(b.w, b.h) / 2, fill_, strokeWidth_, stroke_);
}

void Line::draw(DrawContext& ctx, const Affine& world, float alpha) {
    if (strokeWidth_ <= 0 || stroke_.a <= 0) return;
    float len = std::sqrt(dx_ * dx_ + dy_ * dy_);
    // A line without length has no direction, and the division below would be by zero.
    if (len <= 0) return;
    // The normal scaled to half the stroke width: for (3, 4) and width 2 the length is 5 and the
    // offset (-0.8, 0.6). The quad runs from the local origin to (dx_, dy_) and ends flush at
    // both.
    float nx = -dy_ / len * strokeWidth_ / 2, ny = dx_ / len * strokeWidth_ / 2;
    std::vector<SDL_FPoint> pts{{nx, ny}, {dx_ + nx, dy_ + ny}, {dx_ - nx, dy_ - ny}, {-nx, -ny}};
    ctx.fillPolygon(world, pts, Paint::solid(stroke_), alpha, 0, 0);
}

void Image::draw(DrawContext& ctx, const Affine& world, float alpha) {
    if (!texture_ || !texture_->drawable()) return;
    SDL_Rect src{0, 0, texture_->w, texture_->h};
    ctx.drawTexture(world, *texture_, src, localBounds(), fill_, alpha);
}

void Sprite::draw(DrawContext& ctx, const Affine& world, float alpha) {
    if (!sheet_ || !sheet_->texture() || !sheet_->texture()->drawable()) return;
    Rect px = sheet_->framePixels(sheetFrame());
    // Frame bounds are floats, so they are rounded to whole pixels rather than truncated, which
    // could shift the frame by a pixel.
    SDL_Rect src{static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)),
                 static_cast<int>(std::lround(px.w)), static_cast<int>(std::lround(px.h))};
    ctx.drawTexture(world, *sheet_->texture(), src, localBounds(), fill_, alpha);
}

namespace {
// The fill is baked into the glyph texture: the software renderer's colour-modulated
// blits are several times slower than plain blended ones.
SDL_Surface* paintedGlyphs(SDL_Surface* white, const Paint& paint) {
    // The conversion makes a copy, so the white original stays available for another paint. In
    // this format alpha takes the top eight bits, which the shifts below rely on.
    SDL_Surface* out = SDL_ConvertSurfaceFormat(white, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!out) return nullptr;
    SDL_LockSurface(out);
    for (int y = 0; y < out->h; ++y) {
        // The gradient runs from 0 on the first row to 1 on the last, so it spans all lines of a
        // wrapped text together. A single row takes the top colour.
        float t = out->h > 1 ? static_cast<float>(y) / static_cast<float>(out->h - 1) : 0;
        Color c = paintAt(paint, t);
        Uint32 rgb = (static_cast<Uint32>(toByte(c.r)) << 16) | (static_cast<Uint32>(toByte(c.g)) << 8) | toByte(c.b);
        float ca = std::clamp(c.a, 0.0f, 1.0f);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            // The alpha byte holds the glyph's coverage and is scaled by the paint: 128 at paint
            // alpha 0.5 becomes 64. The colour is written even where alpha is 0, so linear scaling
            // mixes no foreign colour into the edges.
            auto a = static_cast<Uint32>(std::lround(static_cast<float>(row[x] >> 24) * ca));
            row[x] = (a << 24) | rgb;
        }
    }
    SDL_UnlockSurface(out);
    return out;
}
} // namespace

void Text::draw(DrawContext& ctx, const Affine& world, float alpha) {
    ensureRaster();
    if (!raster_ || !raster_->surface) return;
    // The glyphs are painted again only if there is no usable texture or the fill has changed;
    // moving or fading the text reuses it, as alpha is applied when drawing.
    if (!raster_->texture || !raster_->texture->drawable() || !(raster_->texturePaint == fill_)) {
        raster_->texture = ctx.textures->make(ctx.renderer, paintedGlyphs(raster_->surface, fill_));
        raster_->texturePaint = fill_;
        // A failed texture leaves the pointer null, so the next draw tries again.
        if (!raster_->texture) return;
    }
    Rect b = localBounds();
    // A wrapped text is as wide as its wrap width; its lines sit inside by alignment.
    float offX = 0;
    // With a wrap width of 200 and glyphs 120 wide, centred text moves by 40 and right-aligned
    // text by 80.
    if (raster_->w < b.w) {
        if (opts_.align == TextAlign::center) offX = (b.w - raster_->w) / 2;
        if (opts_.align == TextAlign::right) offX = b.w - raster_->w;
    }
    // `dst` is in content units and `src` in pixels; they differ by the raster's pixel scale, so
    // text under no further scaling is copied pixel for pixel.
    Rect dst{b.x + offX, b.y, raster_->w, raster_->h};
    SDL_Rect src{0, 0, raster_->texture->w, raster_->texture->h};
    ctx.drawTexture(world, *raster_->texture, src, dst, Paint::solid(Color{}), alpha);
}

} // namespace engine
