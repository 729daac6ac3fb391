// The native UI of the platform, drawn by the engine and never blocking the frame loop:
// alerts, the activity indicator, the keyboard focus of text fields (text input and IME
// composition), the system browser and mail links, and leaving the app. One per
// engine; create it before the fields that use it and destroy it before the engine.
#pragma once

#include "engine/automation.hpp"
#include "engine/engine.hpp"
#include "engine/widgets/activity_indicator.hpp"
#include "engine/widgets/alert.hpp"
#include "engine/widgets/text_field.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

// A platform's own sheet drawn in the window (a store's purchase, a log-in, a video): on
// the top layer it stays above the system UI, as such sheets stay above an app's
// activity indicator and alerts.
class SystemSheet : public Group {};

class SystemUi {
  public:
    explicit SystemUi(Engine& engine);
    ~SystemUi();
    SystemUi(const SystemUi&) = delete;
    SystemUi& operator=(const SystemUi&) = delete;

    Engine& engine() { return engine_; }
    // Kept above every scene, overlay and the rest of the top layer but its system sheets:
    // the indicator, and the alerts above it.
    Group& layer() { return *layer_; }

    Alerts& alerts() { return *alerts_; }
    AlertId showAlert(std::string title, std::string text, std::vector<std::string> buttons,
                      std::function<void(const AlertEvent&)> onComplete, Scope& owner) {
        return alerts_->show(std::move(title), std::move(text), std::move(buttons), std::move(onComplete), owner);
    }

    void setActivityIndicator(bool on);
    bool activityIndicatorShown() const { return indicator_->shown(); }

    // Gives the keyboard to a field ("ended" to the one that had it, "began" to it), or
    // dismisses the keyboard with null.
    void setKeyboardFocus(const std::shared_ptr<TextField>& field);
    TextField* keyboardFocus() const;

    // Opens an http, https or mailto address in the system's browser or mail program (the
    // headless engine only records it); false for any other address.
    bool openUrl(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return urls_; }

    // Leaves the app: the frame loop ends.
    void exitApp();
    bool exitRequested() const { return exit_; }

    // For dumps: the alerts, the indicator, the focused field, the addresses opened.
    nlohmann::json describe() const;

  private:
    friend class TextField;
    void keepOnTop();
    void dropRemovedFocus();
    bool onPlatformEvent(const PlatformEvent& ev);
    void updateTextInputRect();

    Engine& engine_;
    GroupPtr layer_;
    std::unique_ptr<ActivityIndicator> indicator_;
    GroupPtr alertLayer_;
    std::unique_ptr<Alerts> alerts_;
    std::weak_ptr<TextField> focus_;
    bool textInputOn_ = false;
    std::vector<std::string> urls_;
    bool exit_ = false;
    std::shared_ptr<bool> alive_;
    Scope scope_;
};

// The automation commands of the native UI:
//   type TEXT              into the focused text field, one "editing" event per character
//   submit                 the focused field's return key
//   alert TEXT             presses that button of the alert up (waits for one)
//   wait-for alert TITLE [TIMEOUT_MS] / expect alert TITLE
//   pick COLUMN LABEL      turns column COLUMN (from 1) of the open picker wheel to LABEL
// and the dump section "systemUi". `ui` must outlive the automation run.
void registerWidgetCommands(Automation& automation, SystemUi& ui);

} // namespace engine
