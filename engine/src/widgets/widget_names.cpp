// Automation names for widgets.
#include "engine/widgets/widget_names.hpp"

#include "engine/group.hpp"

#include <functional>

namespace engine {

// Builds the names automation uses for widgets: the id if there is one, else the picture's base
// name, else the fallback. The pick is checked against the whole tree, from the parent's topmost
// ancestor down, and a taken name gets _2, _3 and so on. With no parent there is no tree to
// search, so the name comes back unchecked.
std::string pictureBaseName(const std::string& file) {
    std::string name = file;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    // A dot in first place is not an extension, so ".png" stays whole.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    // The longest suffix goes first: "a-568h@2x" also ends in "@2x", and cutting only that would
    // leave "a-568h".
    for (const char* variant : {"-568h@2x", "@2x", "@4x", "@3x"}) {
        const std::string v = variant;
        if (name.size() > v.size() && name.compare(name.size() - v.size(), v.size(), v) == 0) {
            name.resize(name.size() - v.size());
            break;
        }
    }
    return name;
}

namespace {
bool nameTaken(const DisplayObject& root, const std::string& name) {
    if (root.name() == name) return true;
    if (const auto* g = dynamic_cast<const Group*>(&root)) {
        for (const auto& c : g->children()) {
            if (c && nameTaken(*c, name)) return true;
        }
    }
    return false;
}
} // namespace

std::string uniqueName(const Group* parent, const std::string& base) {
    if (!parent) return base;
    const DisplayObject* root = parent;
    while (root->parent())
        root = root->parent();
    if (!nameTaken(*root, base)) return base;
    for (int n = 2;; ++n) {
        std::string candidate = base + "_" + std::to_string(n);
        if (!nameTaken(*root, candidate)) return candidate;
    }
}

std::string widgetName(const Group* parent, const std::string& id, const std::string& picture,
                       const std::string& fallback) {
    if (!id.empty()) return uniqueName(parent, id);
    if (!picture.empty()) {
        std::string base = pictureBaseName(picture);
        if (!base.empty()) return uniqueName(parent, base);
    }
    return uniqueName(parent, fallback);
}

} // namespace engine
