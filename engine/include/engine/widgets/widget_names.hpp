// Automation names of touchable widgets: the id given, else the base name of the normal
// picture, else a descriptive name; made unique among the objects of the same screen.
#pragma once

#include <string>

namespace engine {

class Group;

// "images/register/btn_send_normal@2x.png" -> "btn_send_normal": no folder, no content-scale
// variant ("@2x", "@4x", "-568h@2x"), no extension.
std::string pictureBaseName(const std::string& file);

// `base` when no object in the tree holding `parent` (up to its topmost ancestor) carries
// that name yet, else `base` + "_2", "_3", ... With no parent, `base` itself.
std::string uniqueName(const Group* parent, const std::string& base);

// The first of `id`, pictureBaseName(picture), `fallback` that is not empty, made unique.
std::string widgetName(const Group* parent, const std::string& id, const std::string& picture,
                       const std::string& fallback);

} // namespace engine
