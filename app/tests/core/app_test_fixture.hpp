// A whole App for tests: headless engine on its virtual clock, the local settings, fresh
// documents and resource folders, recording fakes for the platform services and a scripted
// transport whose requests the test reads.
#pragma once

#include "app/core/app.hpp"
#include "app/core/settings.hpp"

#include "engine/crypto.hpp"
#include "engine/log.hpp"
#include "engine/scripted_transport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace plinkora::testing {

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

// Collects log lines while it lives.
class LogCapture {
  public:
    LogCapture() {
        sink_ = engine::addLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { engine::removeLogSink(sink_); }
    int count(std::string_view text) const {
        int n = 0;
        for (const auto& l : lines)
            n += l == text ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

  private:
    int sink_ = 0;
};

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("plk-app-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "docs");
        std::filesystem::create_directories(root_ / "res");
    }
    void TearDown() override {
        app_.reset();
        std::filesystem::remove_all(root_);
    }

    // Builds (or rebuilds, keeping the documents) the app. Requests are held until the test
    // answers them or adds rules.
    App& makeApp(std::optional<std::string> platform = std::nullopt,
                 std::optional<nlohmann::json> launchNotification = std::nullopt) {
        app_.reset();
        AppOptions o;
        o.engine.headless = true;
        o.engine.screenW = 640;
        o.engine.screenH = 1136;
        o.engine.documentsDir = root_ / "docs";
        o.engine.resourceDir = root_ / "res";
        o.platform = std::move(platform);
        o.launchNotification = std::move(launchNotification);
        o.fakePlatform = true;
        if (!realNetwork_) {
            auto transport = std::make_unique<engine::ScriptedTransport>();
            transport_ = transport.get();
            o.transport = std::move(transport);
        }
        Settings settings = localSettings();
        if (tweakSettings_) tweakSettings_(settings);
        app_ = std::make_unique<App>(std::move(settings), std::move(o));
        return *app_;
    }

    // Requests whose address contains `part`, in the order sent.
    std::vector<engine::RecordedRequest> requestsTo(const std::string& part) const {
        std::vector<engine::RecordedRequest> out;
        for (const auto& r : transport_->requests())
            if (r.url.find(part) != std::string::npos) out.push_back(r);
        return out;
    }

    std::filesystem::path root_;
    bool realNetwork_ = false; // curl instead of the scripted transport
    std::function<void(Settings&)> tweakSettings_;
    std::unique_ptr<App> app_;
    engine::ScriptedTransport* transport_ = nullptr;
};

} // namespace plinkora::testing
