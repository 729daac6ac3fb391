// Reads the gift record and its door pictures.
#include "app/core/gift_record.hpp"

#include "engine/json_util.hpp"

#include <array>

namespace plinkora {
namespace {

using nlohmann::json;

// A `GiftDoors` member that is not an object is treated like a missing one, so both readers below
// can look up members without checking again.
const json* giftDoors(const json& campaign) {
    const json* g = engine::jsonMember(campaign, "GiftDoors");
    return g && g->is_object() ? g : nullptr;
}

// Takes either form of a picture, a plain address or an object with `assetretina`. Any other form
// gives nothing, and the caller then adds no entry.
std::optional<std::string> pictureAddress(const json* v) {
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    const json* retina = engine::jsonMember(v, "assetretina");
    if (retina && retina->is_string()) return retina->get<std::string>();
    return std::nullopt;
}

// Keys of the pictures followed by the campaign id.
constexpr std::array<const char*, 5> kDoorPictures{"door_back", "doors_img", "first_gift", "second_gift", "third_gift"};
// Keys of the video button's pictures, followed by the record's id.
constexpr std::array<const char*, 2> kVideoPictures{"video_button", "video_button_press"};

} // namespace

std::optional<GiftDoorsRecord> readGiftRecord(const json& campaign) {
    const json* g = giftDoors(campaign);
    if (!g) return std::nullopt;
    GiftDoorsRecord r;
    // An explicit false is kept and null becomes absent. The value is stored undecoded, so its
    // original type survives until toJson writes it back.
    if (const json* v = engine::jsonMember(g, "doors_isVideo"); v && !v->is_null()) r.doors_isVideo = *v;
    // Each member is read on its own: one that is missing stays absent and does not discard the
    // record.
    r.primerPremio = engine::readNumber(engine::jsonMember(g, "primerPremio"));
    r.segundoPremio = engine::readNumber(engine::jsonMember(g, "segundoPremio"));
    r.id = engine::readText(engine::jsonMember(g, "id"));
    return r;
}

void addGiftPictures(std::map<std::string, std::string>& map, const json& campaign, std::string_view campaignId) {
    const json* g = giftDoors(campaign);
    if (!g) return;
    // For campaign id "7" the key "door_back" becomes "door_back_7". An entry already in the map
    // under that name is replaced.
    for (const char* key : kDoorPictures)
        if (auto a = pictureAddress(engine::jsonMember(g, key))) map[key + ("_" + std::string(campaignId))] = *a;
    const std::optional<std::string> id = engine::readText(engine::jsonMember(g, "id"));
    // Without an id the names of the video pictures cannot be formed; the door pictures added
    // above stay in the map.
    if (!id) return;
    for (const char* key : kVideoPictures)
        if (auto a = pictureAddress(engine::jsonMember(g, key))) map[key + ("_" + *id)] = *a;
}

json toJson(const GiftDoorsRecord& r) {
    // Starts as an object so that a record with no values gives {} and not null. Absent values are
    // left out, and the keys are those readGiftRecord looks up.
    json o = json::object();
    if (r.doors_isVideo) o["doors_isVideo"] = *r.doors_isVideo;
    if (r.primerPremio) o["primerPremio"] = *r.primerPremio;
    if (r.segundoPremio) o["segundoPremio"] = *r.segundoPremio;
    if (r.id) o["id"] = *r.id;
    return o;
}

} // namespace plinkora
