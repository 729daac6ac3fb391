// E-mail sign-in (`script/scene/sign_up`): e-mail and password, the forgotten-password
// mail link, then SIGN; a confirmed sign-in re-enters the startup loader.
#pragma once

#include "app/screens/entry/form_scene.hpp"

#include <string>

namespace plinkora {

// The forgotten-password mail link to the help address, its subject and body fixed.
std::string passwordHelpMailLink(const std::string& address);

class SignUpScene : public FormScene {
  public:
    explicit SignUpScene(App& app) : FormScene(app) {}

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    void onSubmit();
    void afterFirstProbe(bool online);
    void onSignOutcome();
    void openPasswordHelp();

    std::string email_, password_;
};

} // namespace plinkora
