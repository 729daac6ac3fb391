// The engine gallery's page registry: a page file registers its pages through a static
// GalleryPageRegistration, so pages are added without editing the gallery's main.
#pragma once

#include "engine/engine.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::gallery {

// Virtual time between building a page and taking its headless picture.
inline constexpr std::int64_t kScreenshotDelayMs = 300;

struct PageContext {
    Engine& engine;
    Group& view;     // the page's group, under everything it adds; goes when the page is left
    bool screenshot; // headless: the picture is taken kScreenshotDelayMs after the build
};

// Whatever a page keeps alive while it is shown (a scene manager, a scope for its timers).
// Dropped when the page is left, before its view goes and before the engine; null for a
// page that is only drawn.
using PageState = std::shared_ptr<void>;
using PageBuilder = std::function<PageState(PageContext&)>;

struct Page {
    std::string name;
    PageBuilder build;
    int order = 100; // pages are listed by order, then by name
};

void registerGalleryPage(std::string name, PageBuilder build, int order = 100);
// Every registered page, in listing order (page N of --page N is element N).
std::vector<Page> galleryPages();

// `const GalleryPageRegistration reg{"name", builder};` at namespace scope of a page file.
struct GalleryPageRegistration {
    GalleryPageRegistration(std::string name, PageBuilder build, int order = 100) {
        registerGalleryPage(std::move(name), std::move(build), order);
    }
};

} // namespace engine::gallery
