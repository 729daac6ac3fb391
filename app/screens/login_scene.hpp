// The login chooser (`script/scene/login`): a Facebook log-in on every platform; on phones a
// practice round that needs no account; elsewhere e-mail registration and sign-in.
#pragma once

#include "app/screens/screen_services.hpp"
#include "app/screens/flag_waiter.hpp"

#include "engine/scenes.hpp"
#include "engine/shapes.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/spinner.hpp"

#include <string_view>

namespace plinkora {

class App;

// Which lower buttons the chooser offers on a platform.
enum class LowerButtons {
    practice,       // "Android", "iPhone OS", "iOS": the practice round
    practiceSignIn, // "Mac OS X": the practice button, which opens the e-mail sign-in
    emailForms,     // every other name: registration and sign-in side by side
};
LowerButtons lowerButtonsFor(std::string_view platformName);

class LoginScene : public engine::Scene {
  public:
    LoginScene(App& app, ScreenServices services);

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

    App& app_;
    ScreenServices sv_;
    FlagWaiter waiter_;
    LowerButtons lower_ = LowerButtons::emailForms;
    bool busy_ = false;
    std::shared_ptr<engine::RectShape> veil_;
    engine::SpinnerPtr spinner_;
};

} // namespace plinkora
