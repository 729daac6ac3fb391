// The gift record of a campaign: what its gift doors grant and whether a video unlocks a
// second pick, read from the campaign document's `GiftDoors` member, with the brand door
// pictures that member may list.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plinkora {

struct GiftDoorsRecord {
    std::optional<nlohmann::json> doors_isVideo; // as the document gives it: on, false or absent
    std::optional<double> primerPremio;          // lives of the first pick
    std::optional<double> segundoPremio;         // lives of the second pick
    std::optional<std::string> id;               // suffix of the video button's pictures
};

// The record of a document's `Campaign` object, or nothing when it has no `GiftDoors`.
std::optional<GiftDoorsRecord> readGiftRecord(const nlohmann::json& campaign);

// The door pictures listed under `GiftDoors` (each a picture object with `assetretina`, or
// an address), named as the doors overlay asks for them: the key and the campaign id, the
// video button's the key and the record's id.
void addGiftPictures(std::map<std::string, std::string>& imageMap, const nlohmann::json& campaign,
                     std::string_view campaignId);

nlohmann::json toJson(const GiftDoorsRecord& record);

} // namespace plinkora
