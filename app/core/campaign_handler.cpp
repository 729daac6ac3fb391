// Applies a campaign document to the shared state record.
#include "app/core/campaign_handler.hpp"

#include "app/core/campaign_store.hpp"
#include "engine/json_util.hpp"
#include "engine/log.hpp"

#include <string>
#include <utility>

namespace plinkora {

// Shared exit for an unusable document: it clears isImage, leaves the rest of the record alone and
// returns false for the caller to pass on.
bool campaignDocumentFailed(SharedState& state) {
    state.isImage = false;
    return false;
}

// `decoded` must be the parse of `body`: the record is built from one and the file from the other.
bool applyCampaignDocument(SharedState& state, std::string_view body, const nlohmann::json& decoded,
                           const FileStore& files) {
    std::optional<CampaignStore> store = buildCampaignStore(decoded);
    if (!store) return campaignDocumentFailed(state);

    state.json = std::move(*store);
    // Rebuilt in step with state.json, one giftDoors entry per record. Both are replaced even when
    // no campaigns are listed.
    state.campaign.clear();
    for (const CampaignRecord& r : state.json.campaign)
        state.campaign.push_back(r.giftDoors);
    if (state.json.total_campaigns < 1) {
        // The last document that listed campaigns stays as `jsonSkin`.
        state.isImage = false;
        return false;
    }
    // Saves the text as received, and only once it is known to list a campaign.
    files.saveData(body, doc::jsonSkin);
    if (state.showPrints) {
        for (const CampaignRecord& r : state.json.campaign)
            engine::logLine("campaign " + std::to_string(r.pos) + ": " + toJson(r).dump());
    }
    return true;
}

// Undecodable text ends here, before anything is replaced or saved.
bool applyCampaignDocument(SharedState& state, std::string_view body, const FileStore& files) {
    const std::optional<nlohmann::json> decoded = engine::decodeJson(body);
    if (!decoded) return campaignDocumentFailed(state);
    return applyCampaignDocument(state, body, *decoded, files);
}

} // namespace plinkora
