// Picture buttons with their fallback pair.
#include "app/ui/picture_button.hpp"

#include "app/ui/picture_resolver.hpp"

namespace plinkora {

// Decides between two looks of a button as a whole: the documents pair is used when both names
// resolve there, otherwise both built-in names are. The choice is made through resolvePicture when
// the button is built and through likelyPicture when its pictures are listed beforehand, so both
// paths must keep the same both-or-neither rule. The built-in name is passed empty because a
// built-in result is recognised by its base alone.
bool downloadedPairShown(engine::Engine& e, const std::string& normal, const std::string& pressed) {
    return resolvePicture(e, normal, "").base == engine::ImageBase::documents &&
           resolvePicture(e, pressed, "").base == engine::ImageBase::documents;
}

void addLikelyPair(std::vector<engine::PictureRef>& out, const engine::Engine& e, const PictureButtonSpec& spec) {
    const engine::PictureRef normal = likelyPicture(e, spec.downloadedNormal, "");
    const engine::PictureRef pressed = likelyPicture(e, spec.downloadedPressed, "");
    // One half is not enough: with the normal picture found and the pressed one missing, both
    // built-in names are listed.
    if (normal.base == engine::ImageBase::documents && pressed.base == engine::ImageBase::documents) {
        out.push_back(normal);
        out.push_back(pressed);
    } else {
        out.push_back({spec.builtInNormal});
        out.push_back({spec.builtInPressed});
    }
}

engine::ButtonPtr addPictureButton(engine::Engine& e, engine::Group* parent, PictureButtonSpec spec, float x, float y) {
    engine::ButtonOptions b;
    b.id = std::move(spec.id);
    if (downloadedPairShown(e, spec.downloadedNormal, spec.downloadedPressed)) {
        b.defaultFile = spec.downloadedNormal;
        b.overFile = spec.downloadedPressed;
        b.base = engine::ImageBase::documents;
    } else {
        b.defaultFile = spec.builtInNormal;
        b.overFile = spec.builtInPressed;
    }
    b.width = spec.width;
    b.height = spec.height;
    b.onRelease = std::move(spec.onRelease);
    return engine::addButton(e, parent, std::move(b), x, y);
}

} // namespace plinkora
