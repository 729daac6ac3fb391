// The Facebook e-mail capture screen (`script/overlay/email`, entered as a scene): asks a
// player whose Facebook profile came without an e-mail for one, keeps it in the profile
// and restarts the entry sequence through the trampoline.
#pragma once

#include "app/screens/entry/form_scene.hpp"

namespace plinkora {

class EmailCaptureScene : public FormScene {
  public:
    explicit EmailCaptureScene(App& app) : FormScene(app, RecordsScene::never) {}

  protected:
    // The back key (release) is consumed and does nothing: a submission is the only way out.
    void create(const engine::SceneEvent&) override;
    void show(const engine::SceneEvent& ev) override;

  private:
    void onSubmit();
    void rewriteProfile();

    std::string email_, confirm_;
};

} // namespace plinkora
