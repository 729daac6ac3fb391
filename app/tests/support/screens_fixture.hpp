// The App with every scene registered, for scene tests: the built resource folder, the
// app defaults the start-up lays before the first scene, and helpers that read and answer
// the screens as the player and the backend do.
#pragma once

#include "app_fixture.hpp"

#include "app/core/facebook_link.hpp"
#include "app/core/shared_state.hpp"
#include "app/screens/register_scenes.hpp"

#include "engine/automation.hpp"
#include "engine/widgets/system_ui.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plinkora::testing {

class ScreensFixture : public AppFixture {
  protected:
    ScreensFixture() {
        resources_ = PLK_BINARY_DIR "/resources";
        onMade_ = [this](App& app) {
            // What the start-up lays before the first scene (styles, captions, game table).
            applyAppDataDefaults(app.state(), app.settings(), app.platformName(), app.engine().viewWidth());
            registerScenes(app);
            ui_ = &app.systemUi();
        };
    }

    void writeDoc(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "docs" / (name + ".txt"), std::ios::binary) << text;
    }
    bool docExists(const std::string& name) const { return std::filesystem::exists(root_ / "docs" / (name + ".txt")); }
    std::optional<nlohmann::json> docJson(const std::string& name) const {
        std::ifstream in(root_ / "docs" / (name + ".txt"), std::ios::binary);
        if (!in) return std::nullopt;
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    }
    // An e-mail account, with or without its completed profile.
    void storeEmailAccount(bool withProfile) {
        writeDoc("userdata", R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com","id":"1"})");
        writeDoc("sessionToken", "0123456789abcdef0123456789abcdef");
        if (withProfile)
            writeDoc("userdata_2", R"({"first_name":"Ana","last_name":"López","gender":"Female",)"
                                   R"("email":"ana.lopez@example.com","birth":"1990-04-30","country":"México",)"
                                   R"("stateText":"Jalisco","id":"1"})");
    }

    // Answers for the addresses the entry sequence uses.
    void answerProbe(bool online = true) {
        transport_->replyWhenUrlContains("/probe",
                                         online ? engine::ScriptedReply::ok("ok") : engine::ScriptedReply::failure());
    }
    void answer(const std::string& part, engine::ScriptedReply reply, bool once = false) {
        transport_->replyWhenUrlContains(part, std::move(reply), once);
    }
    static std::string loginReply() { return R"({"id":7,"token":"t-123","lives":3})"; }
    static std::string emptyCampaignDocument() {
        return R"({"game":{"munchora":{"id":"1","isActive":true}},"image":{},"campaign":[],"total_campaigns":0})";
    }

    const std::string& scene() const { return app_->scenes().currentSceneId(); }
    void run(std::int64_t ms) { app_->engine().advance(ms); }
    // Runs frames until the scene is current and no effect runs, at most `ms`.
    bool runUntilScene(const std::string& id, std::int64_t ms = 5000) {
        for (std::int64_t t = 0; t < ms; t += 33) {
            if (scene() == id && !app_->scenes().effectRunning()) return true;
            app_->engine().frame();
        }
        return scene() == id;
    }
    void start(const std::string& id) { app_->scenes().changeScene(id); }

    engine::SystemUi* ui_ = nullptr;
};

} // namespace plinkora::testing

namespace plinkora::testing {

// Taps the centre of the shown object named `name` (touchable while hidden too); false when
// there is none.
inline bool tapNamed(engine::Engine& e, const std::string& name) {
    engine::DisplayObject* found = nullptr;
    e.visit([&](engine::DisplayObject& o, int) {
        if (o.name() == name && !o.detachedFromStage()) found = &o;
    });
    if (!found) return false;
    const engine::Rect r = found->contentBounds();
    e.injectTouch(engine::TouchPhase::began, r.x + r.w / 2, r.y + r.h / 2);
    e.injectTouch(engine::TouchPhase::ended, r.x + r.w / 2, r.y + r.h / 2);
    return true;
}

// Whether a text is shown (the object and its ancestors visible).
inline bool automationShown(engine::Engine& e, const std::string& text) {
    bool seen = false;
    e.visit([&](engine::DisplayObject& o, int) {
        seen = seen || (o.text() == text && engine::automation::shownOnScreen(o));
    });
    return seen;
}

inline bool hasNamed(engine::Engine& e, const std::string& name) {
    bool seen = false;
    e.visit([&](engine::DisplayObject& o, int) { seen = seen || o.name() == name; });
    return seen;
}

} // namespace plinkora::testing

namespace plinkora::testing {

// The text field showing `placeholder`, or null.
inline std::shared_ptr<engine::TextField> fieldWith(engine::Engine& e, const std::string& placeholder) {
    std::shared_ptr<engine::TextField> found;
    e.visit([&](engine::DisplayObject& o, int) {
        if (auto* f = dynamic_cast<engine::TextField*>(&o);
            f && f->placeholder() == placeholder && !o.detachedFromStage())
            found = std::static_pointer_cast<engine::TextField>(f->shared_from_this());
    });
    return found;
}

// Types into the field as the keyboard would: focus, then committed text.
inline bool typeInto(engine::SystemUi& ui, const std::string& placeholder, const std::string& text) {
    auto f = fieldWith(ui.engine(), placeholder);
    if (!f) return false;
    ui.setKeyboardFocus(f);
    f->insertText(text);
    return true;
}

} // namespace plinkora::testing
