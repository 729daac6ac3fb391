// E-mail registration (`script/scene/register`): six fields, the checks, a confirmation,
// then the account's files are written and REGISTER is sent.
#pragma once

#include "app/screens/entry/form_scene.hpp"

namespace plinkora {

class RegisterScene : public FormScene {
  public:
    explicit RegisterScene(App& app) : FormScene(app) {}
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
