// What the account forms share: their frame (background, logo, submit and back buttons),
// text fields whose values follow every edit, the "Error" alerts with their focus, the busy
// state (submit disabled, activity indicator up) and the back dialog with its key listener.
#pragma once

#include "app/screens/entry/form_checks.hpp"
#include "app/ui/app_scene.hpp"

#include "engine/widgets/button.hpp"
#include "engine/widgets/text_field.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plinkora {

class FormScene : public AppScene {
  public:
    explicit FormScene(App& app, RecordsScene records = RecordsScene::whenShown) : AppScene(app, records) {}
    // The pictures a form shows, to be decoded before it is built.
    static std::vector<engine::PictureRef> pictures(App& app);

    // The back dialog: "Si" leaves for the startup loader, "No" changes nothing.
    void openBackDialog();
    bool isBusy() const { return busy_; }
    engine::Button* submitButton() const { return submit_.get(); }

  protected:
    // Registers the key listener of the back dialog (Android's back key, on release).
    void create(const engine::SceneEvent&) override;
    // Replaces the key listener (removed in hide "will" and at destroy).
    void setKeyListener(std::function<bool(const engine::PlatformEvent&)> fn);
    // Removes the key listener in phase "will".
    void hide(const engine::SceneEvent& ev) override;
    // Removes the fields, the key listener and an activity indicator left up.
    void destroy(const engine::SceneEvent&) override;

    enum class Background { blueGradient, plainDark };
    void buildFrame(Background bg, bool logo, bool backButton);
    struct FieldDef {
        std::string placeholder;
        float y = 0; // fraction of the content height
        bool secure = false;
        bool emailKeyboard = false;
        bool dismissOnEnd = false; // profile completion hides the keyboard when a field ends
    };
    // A field whose text is copied into `*value` on every edit, end and submit.
    engine::TextFieldPtr addField(const FieldDef& def, std::string* value, FocusField role = FocusField::none);
    void addSubmit(float y, std::function<void()> onSubmit);

    // Alerts over the screen; they go with it.
    void alert(std::string title, std::string text, std::vector<std::string> buttons,
               std::function<void(int button)> onButton = {});
    // "Error" / text / "OK", then the focus the check names.
    void failAlert(const CheckFailure& f);
    // "Error de Conexión" / "." / "OK": a probe of the form failed.
    void connectionAlert();
    void focus(FocusField field);

    // Busy: submit disabled and the activity indicator up (it takes every touch).
    void setBusy(bool on);
    void setIndicator(bool on);
    void setSubmitEnabled(bool on);
    // True when something else (the API client's hook) took the indicator down while this
    // screen had it up; the screen's record then follows.
    bool indicatorTakenDown();

    engine::ButtonPtr submit_;

  private:
    std::vector<engine::TextFieldPtr> fields_;
    std::map<FocusField, engine::TextFieldPtr> byRole_;
    engine::ListenerId keyListener_;
    bool busy_ = false;
    bool indicatorUp_ = false;
};

} // namespace plinkora
