// The login chooser (`script/scene/login`): a Facebook log-in on every platform; on phones a
// practice round that needs no account; elsewhere e-mail registration and sign-in.
#pragma once

#include "app/ui/app_scene.hpp"
#include "app/ui/screen_kit.hpp"

#include <memory>
#include <vector>

#include <string_view>

namespace plinkora {

// Which lower buttons the chooser offers on a platform.
enum class LowerButtons {
    practice,       // "Android", "iPhone OS", "iOS": the practice round
    practiceSignIn, // "Mac OS X": the practice button, which opens the e-mail sign-in
    emailForms,     // every other name: registration and sign-in side by side
};
LowerButtons lowerButtonsFor(std::string_view platformName);

class LoginScene : public AppScene {
  public:
    explicit LoginScene(App& app) : AppScene(app) {}
    // The pictures the screen shows, to be decoded before it is built.
    static std::vector<engine::PictureRef> pictures(App& app);

    bool busy() const { return busy_; }

  protected:
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;
    void hide(const engine::SceneEvent& ev) override;

  private:
    void buildView();
    void onFacebook();
    void listener_init();
    void onPractice();
    void setIdle();

    LowerButtons lower_ = LowerButtons::emailForms;
    bool busy_ = false;
    std::unique_ptr<BusyVeil> veil_;
};

} // namespace plinkora
