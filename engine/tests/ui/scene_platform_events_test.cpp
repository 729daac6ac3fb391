// Platform events as scenes see them: the latest listener first, consumption, a back key
// nobody takes doing nothing, and a scene's listener going with the scene.
#include "engine/log.hpp"
#include "engine/scenes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class BackSwallower : public Scene {
  public:
    explicit BackSwallower(std::vector<std::string>& seen) : seen_(seen) {}

  protected:
    void show(const SceneEvent& e) override {
        if (e.phase != ScenePhase::will) return;
        engine().addPlatformListener(
            [this](const PlatformEvent& ev) {
                if (ev.type != PlatformEvent::Type::key || ev.name != "back") return false;
                seen_.push_back(id() + " " + ev.phase);
                return ev.phase == "up"; // only the "up" phase is consumed
            },
            scope());
    }

  private:
    std::vector<std::string>& seen_;
};

PlatformEvent key(const char* phase) { return PlatformEvent{PlatformEvent::Type::key, "back", phase, ""}; }

TEST(PlatformEvents, BackKeyGoesToTheLatestListenerAndDiesWithItsScene) {
    engine::Scope owner;
    setLogToStdout(false);
    {
        Engine engine{EngineConfig{}};
        SceneManager scenes(engine);
        std::vector<std::string> seen;
        scenes.registerScene("round", [&] { return std::make_unique<BackSwallower>(seen); });
        scenes.registerScene("list", [&] { return std::make_unique<Scene>(); });
        std::vector<std::string> appWide;
        engine.addPlatformListener(
            [&](const PlatformEvent& ev) {
                appWide.push_back(ev.phase);
                return false;
            },
            owner);

        scenes.changeScene("round");
        EXPECT_FALSE(engine.injectPlatformEvent(key("down")));
        EXPECT_TRUE(engine.injectPlatformEvent(key("up")));
        EXPECT_EQ(seen, (std::vector<std::string>{"round down", "round up"}));
        EXPECT_EQ(appWide, std::vector<std::string>{"down"}); // the consumed "up" stopped at the scene

        scenes.unloadScene("round");
        scenes.changeScene("list");
        seen.clear();
        appWide.clear();
        // Nobody takes it: nothing happens, the app goes on.
        EXPECT_FALSE(engine.injectPlatformEvent(key("up")));
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(appWide, std::vector<std::string>{"up"});
        EXPECT_FALSE(engine.quitRequested());
        EXPECT_EQ(scenes.currentSceneId(), "list");
    }
    setLogToStdout(true);
}

} // namespace
