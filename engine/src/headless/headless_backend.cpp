// The test backend: SDL's software renderer drawing into an off-screen surface; no
// window, no input of its own (tests and the automation mode inject it).
#include "../core/internal.hpp"

namespace engine::detail {

namespace {
class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ~HeadlessBackend() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SDL_Renderer* renderer() override { return renderer_; }
    int outputW() const override { return surface_ ? surface_->w : 0; }
    int outputH() const override { return surface_ ? surface_->h : 0; }
    void pumpEvents(Engine&) override {}
    void present() override {
        if (renderer_) SDL_RenderPresent(renderer_);
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};
} // namespace

std::unique_ptr<Backend> makeHeadlessBackend(int w, int h) { return std::make_unique<HeadlessBackend>(w, h); }

} // namespace engine::detail
