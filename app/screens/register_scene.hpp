// E-mail registration (`script/scene/register`): six fields, the checks, a confirmation,
// then the account's files are written and REGISTER is sent.
#pragma once

#include "app/screens/form_scene.hpp"

namespace plinkora {

class RegisterScene : public FormScene {
  public:
    RegisterScene(App& app, ScreenServices services) : FormScene(app, services) {}
    const RegistrationValues& values() const { return v_; }

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    void onSubmit();
    void startRegistration();
    void afterFirstProbe(bool online);
    void afterSecondProbe(bool online);
    void onRegisterOutcome();

    RegistrationValues v_;
};

} // namespace plinkora
