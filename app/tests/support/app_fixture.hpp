// A whole App for tests: headless engine on its virtual clock, the local settings, a fresh
// documents folder, recording fakes for the platform services and a scripted transport
// whose requests the test reads. Core tests use it as it is; the screen tests add the
// scenes and the built resources (screens_fixture.hpp).
#pragma once

#include "app/core/app.hpp"
#include "app/core/settings.hpp"

#include "engine/crypto.hpp"
#include "engine/scripted_transport.hpp"
#include "engine_test/log_capture.hpp"
#include "engine_test/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plinkora::testing {

using engine::testing::LogCapture;
using engine::testing::TempFolder;

inline Settings localSettings() {
    const SettingsResult r = loadSettingsFile(PLK_SOURCE_DIR "/assets/settings.json");
    EXPECT_TRUE(r) << r.error;
    return r.settings.value_or(Settings{});
}

// The decoded `data` field of an analytics body ("ip=1&data=...[&callback=...]").
inline std::optional<nlohmann::json> analyticsData(const std::string& body) {
    const std::string start = "ip=1&data=";
    if (body.rfind(start, 0) != 0) return std::nullopt;
    const std::size_t end = body.find('&', start.size());
    const std::string data =
        body.substr(start.size(), end == std::string::npos ? std::string::npos : end - start.size());
    const auto raw = engine::crypto::base64Decode(engine::crypto::percentDecode(data, true));
    if (!raw) return std::nullopt;
    auto j = nlohmann::json::parse(*raw, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

class AppFixture : public ::testing::Test {
  protected:
    AppFixture() {
        std::filesystem::create_directories(root_ / "docs");
        std::filesystem::create_directories(root_ / "res");
    }
    void TearDown() override { drop(); }

    // Unloads the current scene, then the App; the documents stay.
    void drop() {
        if (app_) app_->scenes().unloadScene(app_->scenes().currentSceneId());
        app_.reset();
    }

    // Builds (or rebuilds, keeping the documents) the app. Requests are held until the test
    // answers them or adds rules.
    App& makeApp(std::optional<std::string> platform = std::nullopt,
                 std::optional<nlohmann::json> launchNotification = std::nullopt) {
        drop();
        AppOptions o;
        o.engine.headless = true;
        o.engine.screenW = screenW_;
        o.engine.screenH = screenH_;
        o.engine.documentsDir = root_ / "docs";
        o.engine.resourceDir = resources_;
        o.platform = std::move(platform);
        o.launchNotification = std::move(launchNotification);
        o.fakePlatform = fakePlatform_;
        o.engine.wireTimeFromSystem = wireTimeFromSystem_;
        transport_ = nullptr;
        if (!realNetwork_) {
            auto transport = std::make_unique<engine::ScriptedTransport>();
            transport_ = transport.get();
            o.transport = std::move(transport);
        }
        Settings settings = localSettings();
        if (tweakSettings_) tweakSettings_(settings);
        app_ = std::make_unique<App>(std::move(settings), std::move(o));
        if (onMade_) onMade_(*app_);
        return *app_;
    }

    // Requests whose address contains `part`, in the order sent, and how many there are.
    std::vector<engine::RecordedRequest> requestsTo(const std::string& part) const {
        std::vector<engine::RecordedRequest> out;
        for (const auto& r : transport_->requests())
            if (r.url.find(part) != std::string::npos) out.push_back(r);
        return out;
    }
    std::size_t requestCount(const std::string& part) const { return requestsTo(part).size(); }

    TempFolder root_{"plk-app"};
    std::filesystem::path resources_ = root_ / "res";
    int screenW_ = 640, screenH_ = 1136;
    bool realNetwork_ = false;        // curl instead of the scripted transport
    bool fakePlatform_ = true;        // false: the desktop sandboxes of the platform services
    bool wireTimeFromSystem_ = false; // true: what goes on the wire carries the real time, as the program's runs do
    std::function<void(Settings&)> tweakSettings_;
    std::function<void(App&)> onMade_; // runs on every App built
    std::unique_ptr<App> app_;
    engine::ScriptedTransport* transport_ = nullptr;
};

} // namespace plinkora::testing
