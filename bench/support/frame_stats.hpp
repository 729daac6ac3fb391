// What the frame benchmarks share: a frame-time summary and the raw-SDL baseline's
// picture loading.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace plkbench {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct FrameStats {
    double median = 0, p99 = 0, worst = 0;
};

inline FrameStats frameStats(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

// A picture as the engine keeps it (ARGB8888, blended), for the raw-SDL baselines.
inline SDL_Texture* loadArgbTexture(SDL_Renderer* r, const std::string& path) {
    SDL_Surface* png = IMG_Load(path.c_str());
    SDL_Surface* s = png ? SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (png) SDL_FreeSurface(png);
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(r, s) : nullptr;
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (s) SDL_FreeSurface(s);
    return t;
}

} // namespace plkbench
