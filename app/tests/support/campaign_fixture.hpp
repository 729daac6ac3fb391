// The App with a campaign document of the test's own laid as the startup loader lays it,
// the campaigns' downloaded pictures in the documents folder, and readers of what the
// campaign screens sent (analytics events, backend actions) and show.
#pragma once

#include "app/tests/support/screens_fixture.hpp"

#include "app/core/campaign_handler.hpp"
#include "app/core/scene_ids.hpp"

#include "engine/widgets/scroll_view.hpp"

#include <set>
#include <utility>

namespace plinkora::testing {

class CampaignFixture : public ScreensFixture {
  protected:
    // A campaign of the document, as the backend writes it; `extra` members replace these.
    static nlohmann::json campaign(const std::string& id, const std::string& status, const std::string& game,
                                   nlohmann::json extra = nlohmann::json::object()) {
        const std::string pic = "http://pictures.test/" + id + "/";
        nlohmann::json c = {
            {"Campaign_id", id},
            {"Name", "Reto " + id},
            {"Campaign", status},
            {"Game", game},
            {"Like", false},
            {"Like_button", pic + "like.png"},
            {"LoadImages", false},
            {"Current_time", 1000},
            {"Ini_time", 500},
            {"End_time", 1000 + 2 * 86400 + 5 * 3600 + 7 * 60 + 9},
            {"MainButtons",
             {{"homeButton_active", {{"assetretina", pic + "a.png"}}},
              {"homeButtonPressed_active", {{"assetretina", pic + "ap.png"}}},
              {"homeButton_notActive", {{"assetretina", pic + "n.png"}}},
              {"homeButtonPressed_notActive", {{"assetretina", pic + "np.png"}}},
              {"homeButton_ended", {{"assetretina", pic + "e.png"}}},
              {"homeButtonPressed_ended", {{"assetretina", pic + "ep.png"}}},
              {"homeButton_suspended", {{"assetretina", pic + "s.png"}}},
              {"homeButtonPressed_suspended", {{"assetretina", pic + "sp.png"}}}}},
            {"MainAssets",
             {{"UIPlayButton", {{"assetretina", pic + "play.png"}}},
              {"UIPlayButtonPressed", {{"assetretina", pic + "playp.png"}}},
              {"UIMainMenuLogo", {{"assetretina", pic + "logo.png"}}},
              {"UIGameLoadingBackground", {{"assetretina", pic + "bg.png"}}},
              {"UIGameLoadingLogo", {{"assetretina", pic + "loadlogo.png"}}},
              {"UIGameColorBase",
               {{"UIMainGradient", {{{"red", 120}, {"green", 70}, {"blue", 30}}}},
                {"UIMainMenuBarGradient", {{{"red", 230}, {"green", 150}, {"blue", 40}}}},
                {"UIAuxGradient", {{{"red", 90}, {"green", 50}, {"blue", 20}}}}}}}},
            {"Objetos",
             {{{"assets", {{{"assetretina", pic + "o1.png"}}}}}, {{"assets", {{{"assetretina", pic + "o2.png"}}}}}}},
            {"LoadingTexts", {{"1", "Uno"}, {"2", "Dos"}, {"3", "Tres"}, {"4", "Cuatro"}, {"5", "Cinco"}}},
            {"SharesLimitDay", 5},
            {"SharesLimit", 1},
            {"SharesLimitCampaign", 30},
            {"SharesTimer", 0},
            {"Purchases_button", true},
            {"Doors_button", false},
            {"Codes_button", true},
        };
        for (const auto& [k, v] : extra.items())
            c[k] = v;
        return c;
    }

    // Lays the document as the startup loader does (store, gift records, `jsonSkin`).
    void loadCampaigns(const std::vector<nlohmann::json>& campaigns,
                       nlohmann::json games = {{"munchora", true}, {"blipdash", true}, {"orbizoom", true}}) {
        nlohmann::json doc = {{"Games", nlohmann::json::object()}, {"Campaigns", nlohmann::json::array()}};
        int id = 1;
        for (const auto& [game, on] : games.items())
            doc["Games"][game] = {{{"Id", id++}, {"Active", on}}};
        for (const auto& c : campaigns)
            doc["Campaigns"].push_back({{"Campaign", c}});
        applyJsonDataDefaults(app_->state());
        applyUserDataDefaults(app_->state(), "device");
        // A document without campaigns is read all the same, and reported as such.
        EXPECT_EQ(applyCampaignDocument(app_->state(), doc.dump(), app_->files()), !campaigns.empty());
    }

    // A real picture under a documents name, as a download leaves it.
    void storePicture(const std::string& name) {
        std::filesystem::copy_file(PLK_BINARY_DIR "/resources/images/plinkora/scene/2_home/munchora_normal@2x.png",
                                   root_ / "docs" / name, std::filesystem::copy_options::overwrite_existing);
    }
    // Every picture of a campaign's two maps.
    void storePictures(const CampaignRecord& r) {
        for (const ImageMap* m : {&r.url_image_home, &r.url_image})
            for (const auto& [name, address] : *m)
                storePicture(name);
    }
    void storeAllPictures() {
        for (const CampaignRecord& r : app_->state().json.campaign)
            storePictures(r);
    }

    // The analytics events sent so far: name and properties.
    std::vector<std::pair<std::string, nlohmann::json>> events() const {
        std::vector<std::pair<std::string, nlohmann::json>> out;
        for (const auto& r : requestsTo("/track/"))
            if (auto d = analyticsData(r.body)) out.emplace_back((*d)["event"], (*d)["properties"]);
        return out;
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> out;
        for (const auto& [name, props] : events())
            out.push_back(name);
        return out;
    }
    std::size_t eventCount(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& e : eventNames())
            n += e == name ? 1 : 0;
        return n;
    }

    // Enters a scene the way its caller would and lets it settle.
    bool enter(const std::string& id, engine::SceneOptions options = {}) {
        app_->scenes().changeScene(id, std::move(options));
        return runUntilScene(id);
    }
    engine::DisplayObject* named(const std::string& name) {
        engine::DisplayObject* found = nullptr;
        app_->engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == name && !o.detachedFromStage()) found = &o;
        });
        return found;
    }
    bool shown(const std::string& text) { return automationShown(app_->engine(), text); }
    // Scrolls the list that holds `name` so that the object's centre is in the list's middle.
    void bringIntoView(const std::string& name) {
        engine::DisplayObject* o = named(name);
        engine::Scroller* list = o ? engine::Scroller::enclosing(*o) : nullptr;
        if (!list) return;
        float left = 0, top = 0;
        list->localToContent(0, 0, left, top);
        const engine::Rect r = o->contentBounds();
        const float centre = r.y + r.h / 2 - top - list->contentY(); // within the scrolled content
        list->scrollToPosition(std::nullopt, list->viewHeight() / 2 - centre);
        run(100);
    }
};

} // namespace plinkora::testing
