// The picture of one element of a screen, a round or an overlay: the campaign's downloaded
// picture when its file is there and readable, else the built-in picture of that element,
// whatever `isBrand` and `isImage` say. A missing download is expected, so it is not logged.
#pragma once

#include "engine/engine.hpp"
#include "engine/image.hpp"

#include <string>

namespace plinkora {

struct Picture {
    std::string name;
    engine::ImageBase base = engine::ImageBase::resource;
    bool operator==(const Picture&) const = default;
};

// The downloaded picture `downloaded` (a documents name; empty for none) when it can be
// shown, else the resource `builtIn`. A name that is no single path component is refused.
Picture resolvePicture(engine::Engine& engine, const std::string& downloaded, const std::string& builtIn);

// The picture resolvePicture will most likely choose, found without decoding: for a screen
// to name the pictures it will show before it is built.
engine::PictureRef likelyPicture(const engine::Engine& engine, const std::string& downloaded,
                                 const std::string& builtIn);

// The resolved picture drawn w x h into `parent`; null only when the built-in one is
// missing too (which logs it).
engine::ImagePtr addPicture(engine::Engine& engine, engine::Group* parent, const std::string& downloaded,
                            const std::string& builtIn, float w, float h);

} // namespace plinkora
