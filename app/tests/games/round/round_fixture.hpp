// A whole App with the rounds registered, for round frame tests: headless engine on its
// virtual clock, the built resource folder, fresh documents, recording fakes and a scripted
// transport. Rounds are entered as the campaign home enters them.
#pragma once

#include "app/tests/support/app_fixture.hpp"

#include "app/core/scene_ids.hpp"
#include "app/games/register_rounds.hpp"
#include "app/games/round/placeholder_round.hpp"
#include "app/games/round/round_rules.hpp"

#include "engine/widgets/system_ui.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace plinkora::testing {

class RoundFixture : public AppFixture {
  protected:
    RoundFixture() {
        resources_ = PLK_BINARY_DIR "/resources";
        onMade_ = [this](App& app) {
            // What the start-up lays before the first scene (styles, captions, game table).
            applyAppDataDefaults(app.state(), app.settings(), app.platformName(), app.engine().viewWidth());
            registerRounds(app);
            // The frame's own tests play munchora as a placeholder too, like the other games.
            if (placeholderMunchora_) {
                App* a = &app;
                app.scenes().registerScene(scene_id::munchoraRound,
                                           [a] { return std::make_unique<PlaceholderRound>(*a, GameKind::munchora); });
            }
            // The frame's own tests play blipdash and practice as placeholders too.
            if (placeholderBlipdash_) {
                App* a = &app;
                for (GameKind g : {GameKind::blipdash, GameKind::practice})
                    app.scenes().registerScene(roundRules(g).sceneId,
                                               [a, g] { return std::make_unique<PlaceholderRound>(*a, g); });
            }
            // The loader the overlays and the practice round leave for, so they land somewhere.
            app.scenes().registerScene(scene_id::loading, [] { return std::make_unique<engine::Scene>(); });
            // The frame's own tests play orbizoom as a placeholder too, like the other games.
            if (placeholderOrbizoom_) {
                App* a = &app;
                app.scenes().registerScene(scene_id::orbizoomRound,
                                           [a] { return std::make_unique<PlaceholderRound>(*a, GameKind::orbizoom); });
            }
        };
    }
    void SetUp() override { fresh(); }

    bool placeholderMunchora_ = true; // false: the real munchora round
    bool placeholderBlipdash_ = true; // false: the real blipdash and practice rounds

    // A fresh App over an empty documents folder.
    void fresh() {
        drop();
        std::filesystem::remove_all(root_ / "docs");
        std::filesystem::create_directories(root_ / "docs");
        makeApp();
    }

    bool placeholderOrbizoom_ = true; // false: the real orbizoom round

    App& app() { return *app_; }
    SharedState& state() { return app_->state(); }
    engine::SceneManager& scenes() { return app_->scenes(); }

    // The context a built-in game's tile sets.
    void builtInContext(GameKind game) {
        const int index = game == GameKind::munchora ? 1 : game == GameKind::orbizoom ? 3 : 2;
        state().isBrand = false;
        state().indexGame = index;
        state().actualGame = roundRules(game).gameId;
        state().campaignID = std::to_string(index - 1);
    }
    // A sponsored campaign at place 1 of the store.
    CampaignRecord& sponsoredContext(GameKind game, const std::string& id = "101") {
        state().json.campaign.assign(1, CampaignRecord{});
        CampaignRecord& r = state().json.campaign[0];
        r.campaign_id = id;
        r.typeOfGame = roundRules(game).gameId;
        state().isBrand = true;
        state().isImage = true;
        state().positionTable = 1;
        state().campaignID = id;
        state().indexGame = game == GameKind::munchora ? 1 : game == GameKind::orbizoom ? 3 : 2;
        state().actualGame = roundRules(game).gameId;
        return r;
    }
    void tickTutorial(const std::string& campaignID) { writeDoc("tutorial_" + campaignID, "true"); }

    // Enters a round as the campaign home does and runs until its entry has ended.
    void enter(GameKind game,
               nlohmann::json params = {{"isConnected", true}, {"someKey", "Conectado"}, {"mode", true}}) {
        engine::SceneOptions o;
        o.effect = "fade";
        o.time = 500;
        o.params = std::move(params);
        scenes().changeScene(roundRules(game).sceneId, std::move(o));
        settle();
    }
    // Runs frames until no scene effect runs and nothing waits in the scene queue.
    void settle(std::int64_t maxMs = 10000) {
        for (std::int64_t t = 0; t < maxMs && scenes().busy(); t += 33)
            app_->engine().frame();
    }
    void run(std::int64_t ms) { app_->engine().advance(ms); }
    std::int64_t now() { return app_->engine().clock().now(); }
    void runUntil(std::int64_t t) {
        while (now() < t)
            app_->engine().frame();
    }
    // Runs frames until the overlay `id` is up (its show has run), at most `maxMs`.
    bool runUntilOverlay(const std::string& id, std::int64_t maxMs = 10000) {
        for (std::int64_t t = 0; t < maxMs && scenes().overlayId() != id; t += 33)
            app_->engine().frame();
        return scenes().overlayId() == id;
    }

    RoundScene* round() { return dynamic_cast<RoundScene*>(scenes().currentScene()); }
    PlaceholderRound* placeholder() { return dynamic_cast<PlaceholderRound*>(scenes().currentScene()); }
    const std::string& overlay() { return scenes().overlayId(); }
    const std::string& scene() { return scenes().currentSceneId(); }

    // Taps the object of this automation name in the current scene or overlay.
    bool tapNamed(const std::string& name) {
        engine::DisplayObject* found = nullptr;
        app_->engine().visit([&](engine::DisplayObject& o, int) {
            if (o.name() == name && !o.detachedFromStage()) found = &o;
        });
        if (!found) return false;
        const engine::Rect b = found->contentBounds();
        const float x = b.x + b.w / 2, y = b.y + b.h / 2;
        app_->engine().injectTouch(engine::TouchPhase::began, x, y);
        app_->engine().injectTouch(engine::TouchPhase::ended, x, y);
        return true;
    }
    bool platformEvent(engine::PlatformEvent::Type type, std::string name = {}, std::string phase = {}) {
        return app_->engine().injectPlatformEvent(engine::PlatformEvent{type, std::move(name), std::move(phase), ""});
    }
    int counter(const std::string& key) {
        const auto& c = app_->mixpanel().counters();
        return c.contains(key) && c[key].is_number_integer() ? c[key].get<int>() : 0;
    }
    std::optional<engine::AlertInfo> alert() { return app_->systemUi().alerts().current(); }

    void writeDoc(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "docs" / (name + ".txt"), std::ios::binary) << text;
    }
    std::optional<std::string> readDoc(const std::string& name) const {
        std::ifstream in(root_ / "docs" / (name + ".txt"), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writePicture(const std::string& name) {
        std::filesystem::copy_file(PLK_BINARY_DIR "/resources/images/plinkora/scene/1_loading/splash.png",
                                   root_ / "docs" / name, std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace plinkora::testing
