// The start-up: the open event and the push registration per platform name, the exact
// registration request, a launch from a notification, the order against the first screen,
// and the memory timer.
#include "app/tests/support/app_fixture.hpp"

#include "app/core/scene_ids.hpp"
#include "app/core/startup.hpp"

#include "engine/scenes.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace plinkora {
namespace {

using nlohmann::json;
using testing::analyticsData;
using testing::AppFixture;

// Stands in for the startup loader and notes what it saw when it was created.
class RecordingLoader : public engine::Scene {
  public:
    // The notes live outside the scene, in the fixture, so they can still be read after the scene
    // is gone.
    struct Seen {
        int creates = 0;
        std::size_t requestsAtCreate = 0;
        engine::SceneParams params;
    };
    // Both arguments are kept as references, so the notes and the transport must outlive the
    // scene.
    RecordingLoader(Seen& seen, engine::ScriptedTransport& t) : seen_(seen), t_(t) {}

  protected:
    void create(const engine::SceneEvent& ev) override {
        ++seen_.creates;
        // The count is taken at the moment of creation; read later, it would include requests sent
        // after the first screen and prove nothing about the order.
        seen_.requestsAtCreate = t_.requests().size();
        seen_.params = ev.params;
    }

  private:
    Seen& seen_;
    engine::ScriptedTransport& t_;
};

class StartupTest : public AppFixture {
  protected:
    // Builds an app, puts the recording scene in the loader's place, runs the start-up and then
    // three frames, so that a test begins with the first screen up. The platform name and the
    // launch notification are optional. Each call makes a new app, but seen_ is not reset, so its
    // counts add up over several calls in one test.
    App& start(std::optional<std::string> platform = std::nullopt, std::optional<json> notification = std::nullopt) {
        App& app = makeApp(std::move(platform), std::move(notification));
        // The scene must be registered before runStartup, which is what enters the loading screen.
        app.scenes().registerScene(scene_id::loading,
                                   [this] { return std::make_unique<RecordingLoader>(seen_, *transport_); });
        runStartup(app);
        app.engine().runFrames(3);
        return app;
    }
    RecordingLoader::Seen seen_;
};

TEST_F(StartupTest, OpenEventAndDeviceTypeFollowThePlatformName) {
    struct Case {
        const char* platform;
        const char* event;
        int deviceType;
    };
    // Android alone gives device type 3. Both iOS names share one event, and any other name in the
    // table, even an unknown one such as "Plan 9", falls back to the simulator event with type 1.
    const Case cases[] = {
        {"Android", "Open Application Android", 3}, {"iOS", "Open Application iOS", 1},
        {"iPhone OS", "Open Application iOS", 1},   {"Mac OS X", "Open Application Simulator", 1},
        {"Linux", "Open Application Simulator", 1}, {"Plan 9", "Open Application Simulator", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        App& app = start(std::string(c.platform));
        ASSERT_EQ(app.platformName(), c.platform);

        const auto tracks = requestsTo("/mixpanel/track/");
        // Exactly one event in each pass also shows that requests of the previous platform's app
        // are not counted here.
        ASSERT_EQ(tracks.size(), 1u);
        const auto data = analyticsData(tracks[0].body);
        ASSERT_TRUE(data);
        EXPECT_EQ((*data)["event"], c.event);
        EXPECT_TRUE((*data)["properties"].contains("date")); // added by the facade

        // The pointer form of the cast gives null on a mismatch, so the next line can fail cleanly
        // instead of throwing.
        auto* push = dynamic_cast<engine::FakePush*>(&app.push());
        ASSERT_NE(push, nullptr);
        ASSERT_EQ(push->registrations().size(), 1u);
        // The start-up just asks for a registration; the request to the backend goes out once a
        // token arrives, and the following frames let it reach the transport.
        push->deliverToken("tok-" + std::string(c.platform));
        app.engine().runFrames(2);
        const auto regs = requestsTo("/json/1.3/registerDevice");
        ASSERT_EQ(regs.size(), 1u);
        const json body = json::parse(regs[0].body);
        EXPECT_EQ(body["request"]["device_type"], c.deviceType);
        EXPECT_EQ(body["request"]["push_token"], "tok-" + std::string(c.platform));
    }
}

TEST_F(StartupTest, RegistrationRequestHasTheMembersInOrderAndExactlyTwoHeaders) {
    App& app = start(std::string("Android"));
    // The reference form throws if the app has another push object, which ends the test at this
    // line.
    auto& push = dynamic_cast<engine::FakePush&>(app.push());
    EXPECT_EQ(push.registrations()[0].senderNumber, "100000000001");
    EXPECT_EQ(push.registrations()[0].notificationTypes, (std::vector<std::string>{"badge", "sound", "alert"}));

    push.deliverToken("abc123");
    app.engine().runFrames(2);
    const auto regs = requestsTo("registerDevice");
    ASSERT_EQ(regs.size(), 1u);
    const engine::RecordedRequest& r = regs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "http://127.0.0.1:8765/push/json/1.3/registerDevice");
    // Comparing the whole list means that an added, missing or reordered header fails, not just a
    // changed value.
    EXPECT_EQ(r.headers, (engine::Headers{{"Content-Type", "application/json"}, {"Accept-Language", "en-US"}}));
    // The body is compared as text because parsing it would hide the order of its members. The
    // device id differs between runs and is spliced in from the app itself.
    EXPECT_EQ(r.body, R"({"request":{"application":"0F3A9-7C21B","push_token":"abc123","language":"en","hwid":")" +
                          app.system().deviceId() + R"(","timezone":-3600,"device_type":3}})");

    // A failed registration changes nothing: no retry.
    transport_->complete(transport_->held().back(), engine::ScriptedReply::failure());
    // Five frames without a second request show that the failure starts no immediate retry.
    app.engine().runFrames(5);
    EXPECT_EQ(requestsTo("registerDevice").size(), 1u);
}

TEST_F(StartupTest, OtherNotificationsSendNothing) {
    App& app = start();
    auto& push = dynamic_cast<engine::FakePush&>(app.push());
    // Neither notification carries a registration token, so whatever the type, no device
    // registration may follow.
    push.deliverNotification("remote", json{{"alert", "hola"}});
    push.deliverNotification("local", json::object());
    app.engine().runFrames(3);
    EXPECT_TRUE(requestsTo("registerDevice").empty());
}

TEST_F(StartupTest, LaunchFromANotificationReachesTheLoaderAsAPlainLaunchDoes) {
    start();
    // The results of the plain launch are copied before the second start, which replaces the app
    // and adds to seen_.
    const RecordingLoader::Seen plain = seen_;
    const std::size_t plainRequests = transport_->requests().size();
    const std::string plainScene = app_->scenes().currentSceneId();

    // Without this reset the second launch would report two creations and the comparison below
    // would fail.
    seen_ = {};
    start(std::nullopt, json{{"type", "remote"}, {"alert", "¡Nueva campaña!"}});
    EXPECT_EQ(app_->scenes().currentSceneId(), plainScene);
    EXPECT_EQ(plainScene, scene_id::loading);
    EXPECT_EQ(seen_.creates, plain.creates);
    EXPECT_EQ(seen_.params, plain.params);
    // An equal number of requests shows that the notification caused no extra traffic, and the
    // line below rules out a registration in particular.
    EXPECT_EQ(transport_->requests().size(), plainRequests);
    EXPECT_TRUE(requestsTo("registerDevice").empty());
}

TEST_F(StartupTest, DefaultsAndTheOpenEventComeBeforeTheFirstScreen) {
    App& app = start();
    EXPECT_EQ(seen_.creates, 1);
    EXPECT_EQ(seen_.requestsAtCreate, 1u); // the open event was already sent
    EXPECT_TRUE(seen_.params.empty());     // entered without parameters
    // The first screen is entered without a transition that would still be running after three
    // frames.
    EXPECT_FALSE(app.scenes().effectRunning());
    EXPECT_TRUE(app.state().appDataLaid);
    EXPECT_FALSE(app.state().isDebug);
    EXPECT_TRUE(app.mixpanelClient().initialized());
    EXPECT_EQ(app.engine().viewHeight(), 568.f);
}

TEST_F(StartupTest, MemoryTimerDropsCachedPicturesNothingUsesAndKeepsFonts) {
    App& app = start();
    const std::filesystem::path fixture = PLK_SOURCE_DIR "/tools/devbackend/fixtures/campaigns/images/app_cover.png";
    // The same picture is stored under two names, and each name takes its own place in the cache,
    // hence the count of before + 2 below.
    std::filesystem::copy_file(fixture, root_ / "docs" / "unused_pic");
    std::filesystem::copy_file(fixture, root_ / "docs" / "kept_pic");
    const std::size_t before = app.engine().cachedTextureCount();

    auto unused = app.engine().addImage(&app.engine().stage(), "unused_pic", 10, 10, engine::ImageBase::documents);
    auto kept = app.engine().addImage(&app.engine().stage(), "kept_pic", 10, 10, engine::ImageBase::documents);
    ASSERT_TRUE(unused && kept);
    EXPECT_EQ(app.engine().cachedTextureCount(), before + 2);
    // The object is taken off the stage and its handle is dropped too, so the test keeps nothing
    // that uses the picture.
    unused->removeSelf();
    unused.reset();

    auto caption = app.engine().addText(&app.engine().stage(), {"Hola", "ProximaNova-Regular", 16});
    // A width above 0 shows that the text was measured with a font, so the font count taken next
    // has something to protect.
    ASSERT_GT(caption->width(), 0);
    const std::size_t fonts = app.engine().openFontCount();
    ASSERT_GT(fonts, 0u);

    // The timer started with the start-up, at 0 ms.
    app.engine().advance(kMemoryTimerMs - 50 - app.engine().clock().now());
    EXPECT_EQ(app.engine().cachedTextureCount(), before + 2); // not due yet
    // The clock stood 50 ms before the timer was due. A step of 100 ms takes it 50 ms past that
    // point, so the first sweep happens inside this step.
    app.engine().advance(100);
    EXPECT_EQ(app.engine().cachedTextureCount(), before + 1); // the one still shown stays
    EXPECT_EQ(app.engine().openFontCount(), fonts);           // fonts stay open

    // With nothing left to drop, the heap is not trimmed.
    EXPECT_FALSE(reclaimMemory(app.engine(), app.audio()));
    kept->removeSelf();
    kept.reset();
    // The result tells whether anything was dropped: false while the remaining picture was in use,
    // true once it is released.
    EXPECT_TRUE(reclaimMemory(app.engine(), app.audio()));
    EXPECT_EQ(app.engine().cachedTextureCount(), before);
}

// What a run killed mid-write or mid-download left behind is gone before this run writes.
TEST_F(StartupTest, StrayTemporaryFilesOfAKilledRunAreSweptAtStart) {
    const std::filesystem::path docs = root_ / "docs";
    // A temporary name is a dot, the target's name, ".tmp-" and twelve hex digits. The file
    // .device_id already begins with a dot, so its temporary name begins with two.
    const std::vector<std::string> stray = {".token.txt.tmp-00aa11bb22cc", ".Prize1_8.tmp-0123456789ab",
                                            "..device_id.tmp-ffeeddccbbaa"};
    // The near misses: an ordinary file, a dot file without the suffix, and a name that has the
    // suffix but lacks the leading dot. They must survive the sweep.
    const std::vector<std::string> kept = {"userdata.txt", ".device_id", "notes.tmp-0123456789ab"};
    for (const auto& name : stray)
        ASSERT_TRUE(engine::writeFileAtomic(docs / name, R"({"token":"half a session"})"));
    ASSERT_TRUE(engine::writeFileAtomic(docs / "userdata.txt", "{}"));
    ASSERT_TRUE(engine::writeFileAtomic(docs / ".device_id", "0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(engine::writeFileAtomic(docs / "notes.tmp-0123456789ab", "x"));
    // The capture has to be in place before the start-up, because the sweep and its log line
    // happen during start().
    testing::LogCapture log(true);
    start();
    for (const auto& name : stray)
        EXPECT_FALSE(std::filesystem::exists(docs / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(docs / name)) << name;
    // The number in the line must match the three stray names, and the line appears once rather
    // than once for each file.
    EXPECT_EQ(log.count("[files] removed 3 stray temporary files"), 1) << log.joined();
}

// A picture in the documents folder is drawn only when it is a file the app stored.
TEST_F(StartupTest, ALinkedPictureInTheDocumentsFolderIsMissing) {
    App& app = start();
    const std::filesystem::path fixture = PLK_SOURCE_DIR "/tools/devbackend/fixtures/campaigns/images/app_cover.png";
    std::filesystem::copy_file(fixture, root_ / "docs" / "stored_pic");
    // The link points to the very picture that was copied, so the contents are the same and being
    // a link is the sole difference.
    std::filesystem::create_symlink(fixture, root_ / "docs" / "linked_pic");
    testing::LogCapture log(true);
    EXPECT_TRUE(app.engine().addImage(nullptr, "stored_pic", 10, 10, engine::ImageBase::documents));
    EXPECT_FALSE(app.engine().addImage(nullptr, "linked_pic", 10, 10, engine::ImageBase::documents));
    EXPECT_FALSE(app.engine().hasPicture("linked_pic", engine::ImageBase::documents));
    // The linked picture is asked for twice, by addImage and by hasPicture, but is reported
    // missing once.
    EXPECT_EQ(log.count("missing asset: documents/linked_pic"), 1);
}

} // namespace
} // namespace plinkora

namespace plinkora {
namespace {

// An empty scene, enough to be entered and left where a test cares about the scene's name alone.
class Marker : public engine::Scene {};

using AppWiringTest = testing::AppFixture;

TEST_F(AppWiringTest, ServiceAlertsAreTheEnginesAndReportTheButton) {
    App& app = makeApp();
    // The value -1 means that no button was reported, since a real press gives a number from 1 up.
    int pressed = -1;
    app.ui().alert(AlertSpec{"¡Oops!", "Texto", {"OK"}, [&](int b) { pressed = b; }});
    const auto up = app.systemUi().alerts().current();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->title, "¡Oops!");
    EXPECT_TRUE(app.systemUi().alerts().press("OK"));
    // The answer is checked after two frames, which leaves room for a callback that is not run
    // inside press().
    app.engine().runFrames(2);
    EXPECT_EQ(pressed, 1);
}

TEST_F(AppWiringTest, ForcedLogoutLeavesTheCurrentScreenForTheTrampoline) {
    App& app = makeApp();
    // Both scenes are registered, the one to leave and the one the logout goes to, so that the
    // change has somewhere to land.
    app.scenes().registerScene("script/scene/home", [] { return std::make_unique<Marker>(); });
    app.scenes().registerScene("script/scene/wildcard", [] { return std::make_unique<Marker>(); });
    app.scenes().changeScene("script/scene/home");
    // The state's scene name is set by hand to match the current scene, because Marker does
    // nothing of its own on entry.
    app.state().actualScene = "script/scene/home";
    // The name is given without an extension and the file is userdata.txt on disk, as the last
    // check shows.
    ASSERT_TRUE(app.files().saveData("{}", "userdata"));

    // The reply is a JSON string, so the quotes are part of the body. It is queued before the
    // request so that it is ready when the request goes out.
    transport_->queueReply(engine::ScriptedReply::ok("\"Invalid_Token\""));
    app.api().requestPOST("GET_USER");
    app.engine().runFrames(3);
    EXPECT_EQ(app.scenes().currentSceneId(), "script/scene/wildcard");
    // The old screen must be unloaded, not just covered, and the saved user data must be deleted
    // as well.
    EXPECT_FALSE(app.scenes().isLoaded("script/scene/home"));
    EXPECT_FALSE(app.files().doesFileExist("userdata.txt"));
}

} // namespace
} // namespace plinkora
