// The campaign home (`script/scene/home_campaign`): the home of the current campaign or
// built-in game, from which rounds start. It shows the player's strip, the lives with the
// way to the life shop, the play, prizes and scores buttons and, in the brand look, the
// time left; at each show it reports the player to the campaign's leaderboard, starts the
// campaign's share cooldown and may open the gift doors. It hosts the life shop and the
// gift doors, which call its `update` when they close.
#pragma once

#include "app/core/campaign_offers.hpp"
#include "app/ui/app_scene.hpp"
#include "app/ui/home_host.hpp"

#include "engine/text.hpp"

#include <string>
#include <vector>

namespace plinkora {

class HomeCampaignScene : public AppScene, public HomeHost {
  public:
    explicit HomeCampaignScene(App& app) : AppScene(app) {}
    // The pictures the home shows for the current campaign, to be decoded before it is built.
    static std::vector<engine::PictureRef> pictures(App& app);

    // Adds the lives granted since the count was read (or reads `livesCampaign` again).
    void update(const nlohmann::json& value) override;

    int livesShown() const { return count_; }
    const LivesChoice& livesChoice() const { return choice_; }

    // The round a play button enters, by skin index; nothing for none.
    static const char* roundOf(std::optional<int> indexGame);

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    void buildView();
    void buildProfileStrip(float top);
    void buildLivesLine(float y);
    void buildButtons();
    void buildEndCountdown();
    void addBackButton(float barHeight);
    void listenForBack();
    void openGiftDoorsIfDue();
    void play();
    void showLives();

    LivesChoice choice_;
    int count_ = 0;
    bool brand_ = false;
    engine::TextPtr livesText_;
    engine::ListenerId keyListener_;
};

} // namespace plinkora
