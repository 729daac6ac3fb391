// The player's strip.
#include "app/screens/campaign/profile_strip.hpp"

#include "app/core/file_store.hpp"
#include "app/core/shared_state.hpp"
#include "app/core/text_cut.hpp"

#include "engine/json_util.hpp"

namespace plinkora {
namespace {

// Turns the account's profile document into the name and picture a strip draws, and a backend
// position into a medal or a text. On its way readProfileLook writes name, last name and id into
// the caller's user record; without a document it returns early and leaves that record as it was.
constexpr std::size_t kNameBytes = 8;
constexpr const char* kNoProfilePicture = "Icon-xhdpi.png";

std::optional<std::string> member(const nlohmann::json& doc, const char* key) {
    return engine::readScalarText(engine::jsonMember(doc, key));
}

// The first of two members the document has, else "".
std::string either(const nlohmann::json& doc, const char* first, const char* second) {
    if (auto v = member(doc, first)) return *v;
    return member(doc, second).value_or("");
}

} // namespace

std::string shownName(const std::string& name) { return cutUtf8(name, kNameBytes); }

ProfileLook readProfileLook(engine::Engine& engine, const FileStore& files, UserData& user,
                            const std::string& emailPicture) {
    ProfileLook look;
    const std::optional<nlohmann::json> doc = files.openDocumentJson(doc::userdata);
    if (!doc) {
        look.name = "No_name";
        look.picture = {kNoProfilePicture, engine::ImageBase::resource};
        return look;
    }
    look.hasProfile = true;
    user.name = either(*doc, "first_name", "name");
    user.lastName = either(*doc, "last_name", "middle_name");
    user.id = member(*doc, "id");
    look.name = shownName(user.name);
    if (user.id == "1") {
        look.picture = {emailPicture, engine::ImageBase::resource};
        return look;
    }
    // The three parts are joined without separators, so Ana, Ruiz and id 77 ask for AnaRuiz77.png.
    // The base that comes back, not the id, decides the facebook flag on the next line.
    look.picture = resolvePicture(engine, user.name + user.lastName + user.id.value_or("") + ".png", emailPicture);
    look.facebook = look.picture.base == engine::ImageBase::documents;
    return look;
}

PositionLook positionLook(const nlohmann::json& pos) {
    // A 2 gives medal 2 and no text; a 7 fails the range test and goes out as text with medal 0.
    if (const auto n = engine::readInteger(&pos); n && *n >= 1 && *n <= 3) return {static_cast<int>(*n), ""};
    return {0, engine::readScalarText(&pos).value_or("-")};
}

} // namespace plinkora
