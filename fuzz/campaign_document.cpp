// Fuzz target: the campaign document as the backend sends it, through the reader that
// builds the campaign store, the picture maps, the stored jsonSkin document and the skin
// colour lookups that read it back.
#include "fuzz_support.hpp"

#include "app/core/campaign_handler.hpp"
#include "app/core/campaign_store.hpp"
#include "app/core/shared_state.hpp"
#include "app/core/skin_game.hpp"

#include "engine/json_util.hpp"

#include <array>
#include <string>

using namespace plinkora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietStart();
    const std::string_view text = fuzz::asText(data, size);
    fuzz::clearDocuments();
    const FileStore files = fuzz::scratchStore();

    if (const auto store = parseCampaignDocument(text)) {
        (void)listImageMap(*store);
        (void)engine::encodeJson(toJson(*store));
        for (const CampaignRecord& r : store->campaign) {
            (void)numberText(r.sharesLimit);
            (void)numberText(r.sharesTimer);
        }
    }

    SharedState state;
    state.showPrints = size % 2 == 0; // the console dump of every record, now and then
    if (!applyCampaignDocument(state, text, files)) return 0;

    // What the screens ask of the stored document: every colour key of the first campaign,
    // one key of campaigns out of range and of the last, and the file store's nested
    // lookups along the same paths. Each reads the document afresh, as the screens do.
    static constexpr std::array<std::string_view, 6> kKeys = {skin::UIMainGradient, skin::UIMainMenuBarGradient,
                                                              skin::UIAuxGradient,  skin::UIThirdColor,
                                                              skin::UIFourthColor,  "UIMissing"};
    for (const std::string_view key : kKeys)
        (void)getGradientColor(files, 1, key);
    const int last = state.json.total_campaigns;
    for (const int pos : {0, last, last + 1}) {
        (void)getGradientColor(files, pos, skin::UIMainGradient);
        const std::vector<std::string> path = {"Campaigns",  std::to_string(pos), "Campaign",
                                               "MainAssets", "UIGameColorBase",   std::string(skin::UIMainGradient)};
        (void)files.openDataColorCount(doc::jsonSkin, path);
        std::vector<std::string> stop = path;
        stop.insert(stop.end(), {"1", "red"});
        (void)files.openDataColor(doc::jsonSkin, stop);
    }
    state.positionTable = 1;
    (void)getGradientColor(files, state, skin::UIMainGradient);
    return 0;
}
