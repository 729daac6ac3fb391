// The app's scene base records the scene in `actualScene` at the moment its kind asks for:
// at each show (phase "will", before the scene's own show), as soon as it is entered, or
// never; and its flag waiter ends with the scene.
#include "app/ui/app_scene.hpp"

#include "app/tests/support/app_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plinkora {
namespace {

// Notes `actualScene` as each of its handlers sees it.
class ProbeScene : public AppScene {
  public:
    ProbeScene(App& app, RecordsScene records, std::vector<std::string>& seen) : AppScene(app, records), seen_(seen) {}
    void waitForever(int& looks) {
        waiter_.wait(
            [&looks] {
                ++looks;
                return false;
            },
            [] {});
    }

  protected:
    void create(const engine::SceneEvent&) override { seen_.push_back("create " + app_.state().actualScene); }
    void show(const engine::SceneEvent& ev) override {
        if (ev.phase == engine::ScenePhase::will) seen_.push_back("show " + app_.state().actualScene);
    }

  private:
    std::vector<std::string>& seen_;
};

class AppSceneTest : public testing::AppFixture {
  protected:
    void add(const char* id, RecordsScene records) {
        app_->scenes().registerScene(id,
                                     [this, records] { return std::make_unique<ProbeScene>(*app_, records, seen_); });
    }
    std::vector<std::string> seen_;
};

TEST_F(AppSceneTest, RecordsTheSceneWhenItsKindAsks) {
    makeApp();
    add("shown", RecordsScene::whenShown);
    add("entered", RecordsScene::whenEntered);
    add("never", RecordsScene::never);
    app_->state().actualScene = "before";
    for (const char* id : {"shown", "never", "entered"}) {
        app_->scenes().changeScene(id);
        app_->engine().runFrames(2);
    }
    EXPECT_EQ(seen_, (std::vector<std::string>{"create before", "show shown", "create shown", "show shown",
                                               "create entered", "show entered"}));
    EXPECT_EQ(app_->state().actualScene, "entered");
}

TEST_F(AppSceneTest, TheWaiterEndsWithTheScene) {
    makeApp();
    add("waiting", RecordsScene::whenShown);
    add("next", RecordsScene::whenShown);
    app_->scenes().changeScene("waiting");
    app_->engine().runFrames(1);
    int looks = 0;
    static_cast<ProbeScene*>(app_->scenes().currentScene())->waitForever(looks);
    app_->engine().runFrames(3);
    EXPECT_EQ(looks, 3);
    app_->scenes().unloadScene("waiting");
    app_->scenes().changeScene("next");
    app_->engine().runFrames(3);
    EXPECT_EQ(looks, 3);
}

} // namespace
} // namespace plinkora
