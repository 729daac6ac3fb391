// The GET_CAMPAIGN reply handler: turns the campaign document into the campaign store of
// the shared state record and keeps the document as `jsonSkin`.
#pragma once

#include "app/core/file_store.hpp"
#include "app/core/shared_state.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace plinkora {

// Runs on a JSON reply while GET_CAMPAIGN is current. `body` is the reply text as
// received, `decoded` its JSON. Returns the new value of the client's `isCampaignActive`:
// true when the document listed a campaign and the store was rebuilt. A reply that is not a
// JSON object keeps the store and `jsonSkin` and returns false with `isImage` false. The
// caller resets `ACTION` as its own rules say.
bool applyCampaignDocument(SharedState& state, std::string_view body, const nlohmann::json& decoded,
                           const FileStore& files);
// The same, decoding `body` itself.
bool applyCampaignDocument(SharedState& state, std::string_view body, const FileStore& files);

// A failed fetch (transport failure, error page): the store and `jsonSkin` are kept and
// `isImage` is cleared. Returns the client's `isCampaignActive` (false).
bool campaignDocumentFailed(SharedState& state);

} // namespace plinkora
