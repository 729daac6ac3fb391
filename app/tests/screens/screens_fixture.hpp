// A whole App with the entry screens registered, for scene tests: headless engine on its
// virtual clock, the built resource folder, fresh documents, recording platform fakes and a
// scripted transport that the test answers by address.
#pragma once

#include "app/core/app.hpp"
#include "app/core/facebook_link.hpp"
#include "app/core/settings.hpp"
#include "app/screens/register_screens.hpp"

#include "engine/automation.hpp"
#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"
#include "engine/widgets/system_ui.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace plinkora::testing {

// Runs the App under test control and gives tests the means to feed and observe it. A test writes
// any stored documents, calls makeApp, scripts the replies, starts a scene and moves the virtual
// clock, then looks at the display tree, requests, documents or log. The fixture owns the App,
// while its interface and transport pointers only borrow from it, so they follow its lifetime. The
// free functions at the end search the display tree to tap, read or type, and LogLines gathers log
// output for as long as it lives.
class LogLines {
  public:
    LogLines() {
        // The sink captures this, so the object must stay at its address until the destructor
        // removes the sink.
        sink_ = engine::addLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~LogLines() { engine::removeLogSink(sink_); }
    // Counts lines, not occurrences: a line holding the text twice adds 1. An empty text matches
    // every line.
    int count(std::string_view text) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

  private:
    int sink_ = 0;
};

// SetUp makes only the folders. The test calls makeApp itself, after writing whatever documents
// the App should find at its start; until then app_, ui_ and transport_ are null and the helpers
// that use them must wait.
class ScreensFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep test processes that run side by side out of each
        // other's folders. Anything left under the same name is cleared first.
        root_ = std::filesystem::temp_directory_path() /
                ("plk-screens-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "docs");
    }
    void TearDown() override {
        // The App goes before the folder that holds its documents.
        drop();
        std::filesystem::remove_all(root_);
    }

    void drop() {
        // The scene is unloaded while the App it belongs to still exists. Without an App this does
        // nothing, so both makeApp and TearDown can call drop() freely.
        if (app_) app_->scenes().unloadScene(app_->scenes().currentSceneId());
        ui_ = nullptr;
        app_.reset();
    }

    App& makeApp(std::optional<std::string> platform = std::nullopt) {
        // The old App is gone before the new one opens the same documents folder. The documents
        // stay, so a second makeApp acts like a relaunch.
        drop();
        AppOptions o;
        o.engine.headless = true;
        o.engine.screenW = 640;
        o.engine.screenH = 1136;
        o.engine.documentsDir = root_ / "docs";
        o.engine.resourceDir = PLK_BINARY_DIR "/resources";
        o.platform = std::move(platform);
        o.fakePlatform = true;
        auto transport = std::make_unique<engine::ScriptedTransport>();
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty.
        transport_ = transport.get();
        o.transport = std::move(transport);
        const SettingsResult r = loadSettingsFile(PLK_SOURCE_DIR "/assets/settings.json");
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
        // After a failed load the test is marked failed and goes on with default settings.
        EXPECT_TRUE(r) << r.error;
        app_ = std::make_unique<App>(r.settings.value_or(Settings{}), std::move(o));
        // What the start-up lays before the first scene (styles, captions, game table).
        applyAppDataDefaults(app_->state(), app_->settings(), app_->platformName(), app_->engine().viewWidth());
        // Must be set before the registration below, which dereferences it.
        ui_ = &app_->systemUi();
        registerEntryScreens(*app_, ScreenServices{*ui_, app_->facebookLink()});
        return *app_;
    }

    void writeDoc(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the document is complete on
        // return. An existing one is replaced.
        std::ofstream(root_ / "docs" / (name + ".txt"), std::ios::binary) << text;
    }
    bool docExists(const std::string& name) const {
        return std::filesystem::exists(root_ / "docs" / (name + ".txt"));
    }
    std::optional<nlohmann::json> docJson(const std::string& name) const {
        std::ifstream in(root_ / "docs" / (name + ".txt"), std::ios::binary);
        if (!in) return std::nullopt;
        // With exceptions switched off, bad JSON gives a discarded value, so a missing document
        // and a malformed one both come back as nullopt.
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    }
    // An e-mail account, with or without its completed profile.
    void storeEmailAccount(bool withProfile) {
        writeDoc("userdata", R"({"first_name":"Ana","last_name":"López","email":"ana.lopez@example.com","id":"1"})");
        writeDoc("sessionToken", "0123456789abcdef0123456789abcdef");
        // Passing false only skips this document; it does not remove one written earlier.
        if (withProfile)
            writeDoc("userdata_2", R"({"first_name":"Ana","last_name":"López","gender":"Female",)"
                                   R"("email":"ana.lopez@example.com","birth":"1990-04-30","country":"México",)"
                                   R"("stateText":"Jalisco","id":"1"})");
    }

    // Answers for the addresses the entry sequence uses.
    void answerProbe(bool online = true) {
        transport_->replyWhenUrlContains(
            "/probe", online ? engine::ScriptedReply::ok("ok") : engine::ScriptedReply::failure());
    }
    void answer(const std::string& part, engine::ScriptedReply reply, bool once = false) {
        transport_->replyWhenUrlContains(part, std::move(reply), once);
    }
    static std::string loginReply() { return R"({"id":7,"token":"t-123","lives":3})"; }
    static std::string emptyCampaignDocument() {
        return R"({"game":{"munchora":{"id":"1","isActive":true}},"image":{},"campaign":[],"total_campaigns":0})";
    }

    std::size_t requestsTo(const std::string& part) const {
        // Matches any part of the address, so a short part may count several kinds of request.
        std::size_t n = 0;
        for (const auto& r : transport_->requests())
            n += r.url.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    const std::string& scene() const { return app_->scenes().currentSceneId(); }
    // Moves the engine's virtual clock, so no real time is waited.
    void run(std::int64_t ms) { app_->engine().advance(ms); }
    // Runs frames until the scene is current and no effect runs, at most `ms`.
    bool runUntilScene(const std::string& id, std::int64_t ms = 5000) {
        // Each frame counts as 33 ms, so the default of 5000 allows at most 152 frames. When they
        // run out, only the scene id is compared, and an effect may still be running.
        for (std::int64_t t = 0; t < ms; t += 33) {
            if (scene() == id && !app_->scenes().effectRunning()) return true;
            app_->engine().frame();
        }
        return scene() == id;
    }
    void start(const std::string& id) { app_->scenes().changeScene(id); }

    std::filesystem::path root_;
    std::unique_ptr<App> app_;
    engine::SystemUi* ui_ = nullptr;
    // Owned by the App and replaced by each makeApp, so read the requests before dropping or
    // rebuilding it.
    engine::ScriptedTransport* transport_ = nullptr;
};

} // namespace plinkora::testing

namespace plinkora::testing {

// Taps the centre of the shown object named `name` (touchable while hidden too); false when
// there is none.
inline bool tapNamed(engine::Engine& e, const std::string& name) {
    engine::DisplayObject* found = nullptr;
    e.visit([&](engine::DisplayObject& o, int) {
        // The visit does not stop at a match, so if several attached objects share the name, the
        // last one visited is tapped.
        if (o.name() == name && !o.detachedFromStage()) found = &o;
    });
    if (!found) return false;
    const engine::Rect r = found->contentBounds();
    // Both touches land on the same point with no frame between them. The result true says that
    // the object was found and the touch sent, not that the object handled it.
    e.injectTouch(engine::TouchPhase::began, r.x + r.w / 2, r.y + r.h / 2);
    e.injectTouch(engine::TouchPhase::ended, r.x + r.w / 2, r.y + r.h / 2);
    return true;
}

// Whether a text is shown (the object and its ancestors visible).
inline bool automationShown(engine::Engine& e, const std::string& text) {
    bool seen = false;
    e.visit([&](engine::DisplayObject& o, int) {
        // The whole text must be equal; a part of it does not match.
        seen = seen || (o.text() == text && engine::automation::shownOnScreen(o));
    });
    return seen;
}

inline bool hasNamed(engine::Engine& e, const std::string& name) {
    bool seen = false;
    // Looks at the name alone, so a hidden or detached object counts here, though tapNamed skips
    // detached ones.
    e.visit([&](engine::DisplayObject& o, int) { seen = seen || o.name() == name; });
    return seen;
}

} // namespace plinkora::testing

namespace plinkora::testing {

// The text field showing `placeholder`, or null.
inline std::shared_ptr<engine::TextField> fieldWith(engine::Engine& e, const std::string& placeholder) {
    std::shared_ptr<engine::TextField> found;
    e.visit([&](engine::DisplayObject& o, int) {
        // The cast passes over objects that are not text fields. The shared pointer taken from the
        // match lets the caller hand the field on as keyboard focus; with several matches the last
        // one wins.
        if (auto* f = dynamic_cast<engine::TextField*>(&o); f && f->placeholder() == placeholder && !o.detachedFromStage())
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
