// The picture resolver.
#include "app/ui/picture_resolver.hpp"

#include "engine/files.hpp"

namespace plinkora {

// Chooses between a documents file and a built-in resource for one picture. Both choosers test in
// the same order, empty name, isSafeName, then the engine's lookup, so a refused name never
// reaches the lookup; they differ only in which lookup they ask. addPicture draws what
// resolvePicture chose. The built-in name is returned unchecked.
Picture resolvePicture(engine::Engine& engine, const std::string& downloaded, const std::string& builtIn) {
    if (!downloaded.empty() && engine::isSafeName(downloaded) &&
        engine.hasPicture(downloaded, engine::ImageBase::documents))
        return {downloaded, engine::ImageBase::documents};
    return {builtIn, engine::ImageBase::resource};
}

engine::PictureRef likelyPicture(const engine::Engine& engine, const std::string& downloaded,
                                 const std::string& builtIn) {
    if (!downloaded.empty() && engine::isSafeName(downloaded) &&
        engine.resolvePicture(downloaded, engine::ImageBase::documents))
        return {downloaded, engine::ImageBase::documents};
    return {builtIn, engine::ImageBase::resource};
}

engine::ImagePtr addPicture(engine::Engine& engine, engine::Group* parent, const std::string& downloaded,
                            const std::string& builtIn, float w, float h) {
    const Picture p = resolvePicture(engine, downloaded, builtIn);
    return engine.addImage(parent, p.name, w, h, p.base);
}

} // namespace plinkora
