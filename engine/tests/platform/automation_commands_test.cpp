// The platform commands of the automation mode: each answers its service after waiting
// for the app to ask, sandbox and fake alike; bad lines are refused when read.
#include "platform_fixture.hpp"

#include "engine/platform/automation_commands.hpp"
#include "engine/platform/native_functions.hpp"
#include "engine/scenes.hpp"

namespace {

using namespace engine;

// Just enough of the runner for commands: waits run frames of virtual time.
class StubAutomation final : public Automation {
  public:
    // The engine is held by reference and also handed to the scene manager, so it must outlive the
    // stub. The fixture owns it, which ensures that for a stub local to a test.
    explicit StubAutomation(Engine& e) : engine_(e), scenes_(e) {}
    Engine& engine() override { return engine_; }
    SceneManager& scenes() override { return scenes_; }
    CommandRegistry& commands() override { return registry; }
    // The condition is tested before the clock, so one that already holds returns true without
    // running a frame, and one met by the very last frame still counts. Each frame has to move the
    // virtual clock on, or the loop would not end.
    bool waitUntil(const std::function<bool()>& done, std::int64_t timeoutMs) override {
        const std::int64_t end = engine_.clock().now() + timeoutMs;
        while (!done()) {
            if (engine_.clock().now() >= end) return false;
            engine_.frame();
        }
        return true;
    }
    std::filesystem::path resolvePath(const std::string& name) const override { return name; }
    void addDumpSection(std::string, std::function<nlohmann::json()>) override {}
    nlohmann::json dump() const override { return {}; }
    // Virtual milliseconds. The tests lean on this value: a command with nothing to answer must
    // use up all 300, and a purchase made after 200 must still be in time.
    std::int64_t defaultTimeoutMs() const override { return 300; }
    void report(const std::string&) override {}

    // Parses and runs one line as the runner does.
    StepResult run(const std::string& line) {
        std::vector<std::string> words;
        std::string error;
        if (!automation::splitWords(line, words, error)) return StepResult::fail(error);
        // Set by find to the number of leading words that form the command's name; the words after
        // them become the arguments. If the name takes two words of "push token T-1", the
        // arguments are just T-1.
        std::size_t nameWords = 0;
        const auto* spec = registry.find(words, nameWords);
        if (!spec) return StepResult::fail("unknown command");
        CommandArgs args(words.begin() + static_cast<std::ptrdiff_t>(nameWords), words.end());
        // The check is optional and comes before run, so a malformed line fails at once and never
        // starts a wait. Its prefix sets this failure apart from an unknown command or a time-out.
        if (spec->check) {
            if (auto why = spec->check(args)) return StepResult::fail("bad line: " + *why);
        }
        return spec->run(*this, args);
    }

    // Public because each test fills it through registerPlatformCommands before it runs a line.
    CommandRegistry registry;

  private:
    Engine& engine_;
    SceneManager scenes_;
};

class Commands : public plktest::PlatformTest {
  protected:
    Scope app;
};

TEST_F(Commands, AnswerTheFakesOnceTheAppHasAsked) {
    FakeFacebook fb(*engine);
    FakeStore store(*engine, {{"10", "pack 2", "26 mxn"}});
    FakeRewardedVideo ads(*engine);
    FakePush push(*engine);
    FakeWebPopup popup(*engine);
    StubAutomation au(*engine);
    // The services go in by pointer, in the order log-in, store, ads, push, popup. They are
    // declared before the stub and so outlive it.
    registerPlatformCommands(au.registry, {&fb, &store, &ads, &push, &popup});

    // One list for all the services, so the final comparison also checks the order between them.
    std::vector<std::string> heard;
    fb.login("id", {"email"}, app, [&](const FacebookLoginEvent& e) {
        heard.push_back(e.phase == FacebookLoginEvent::Phase::login ? "fb login " + e.token : "fb other");
    });
    fb.showFeedDialog({}, app, [&](const FeedDialogResult& r) { heard.push_back("dialog " + r.url.value_or("none")); });
    store.init("google", app,
               [&](const Transaction& t) { heard.push_back(std::string("store ") + transactionStateName(t.state)); });
    store.purchase({"10"});
    ads.init("vungle", "id", app, [&](const AdEvent& e) {
        heard.push_back("ad " + e.type + (e.type == "adView" ? (e.isCompletedView ? "+" : "-") : ""));
        // The show is asked for from inside the listener. The frame after "ad ready" delivers this
        // event and starts the ad, so "ad complete" finds one to answer.
        if (e.type == "cachedAdAvailable") ads.show("incentivized");
    });
    push.setListener(app, [&](const PushEvent& e) { heard.push_back("push " + e.type + " " + e.token); });
    push.registerForNotifications({});
    popup.show("https://x", app, [&](const WebPopupEvent& e) {
        // Closing the popup is reported as a failed event, which is why the last line expected is
        // "popup failed".
        heard.push_back(e.type == WebPopupEvent::Type::failed ? "popup failed" : "popup " + e.url);
    });

    // The order matters within a service: "ad ready" must precede "ad complete", and the popup
    // must be sent to its address before it is closed. The frame after each line delivers its
    // events before the next line runs.
    for (const char* line : {"facebook login", "facebook dialog success", "store approve", "ad ready", "ad complete",
                             "push token T-1", "webpopup goto \"http://cb?oauth_token=a b\"", "webpopup close"}) {
        auto r = au.run(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.message;
        frames();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "fb login fake-access-token", "dialog fbconnect://success?post_id=fake_post",
                         "store purchased", "ad cachedAdAvailable", "ad adStart", "ad adView+", "ad adEnd",
                         "push remoteRegistration T-1", "popup http://cb?oauth_token=a b", "popup failed"}));
}

TEST_F(Commands, FailWhenNothingWasAskedForOrNoServiceIsThere) {
    FakeFacebook fb(*engine);
    FakeStore store(*engine, {});
    FakeRewardedVideo ads(*engine);
    FakePush push(*engine);
    FakeWebPopup popup(*engine);
    StubAutomation au(*engine);
    registerPlatformCommands(au.registry, {&fb, &store, &ads, &push, &popup});
    StubAutomation none(*engine);
    // A second registry with every service null, to tell "nobody asked" from "no such service".
    registerPlatformCommands(none.registry, {});

    for (const char* line : {"facebook login", "facebook cancel", "facebook fail", "facebook dialog cancel",
                             "store approve", "store cancel", "store fail", "ad complete", "ad skip", "ad error",
                             "push token T", "webpopup goto http://x", "webpopup close"}) {
        // Time is read from the engine's clock, the one waitUntil measures by, so the 300 below is
        // the stub's full default time-out.
        const auto t0 = engine->clock().now();
        auto r = au.run(line);
        EXPECT_FALSE(r.ok) << line;
        EXPECT_GE(engine->clock().now() - t0, 300) << line << " gave up before the time-out";
        auto n = none.run(line);
        EXPECT_FALSE(n.ok) << line;
        // The message must mention the service, so that a missing service is not mistaken for a
        // wait that ran out.
        EXPECT_NE(n.message.find("service"), std::string::npos) << n.message;
    }
    // Tried only without a service, because the list above also demands a time-out from the
    // registry whose services are there.
    EXPECT_FALSE(none.run("ad ready").ok);
}

TEST_F(Commands, BadLinesAreRefusedWhenRead) {
    StubAutomation au(*engine);
    // No services are given on purpose. The lines must still fail with the "bad line" prefix,
    // which shows that the check of the arguments comes before the look for a service.
    registerPlatformCommands(au.registry, {});
    // Covers a missing argument, a word outside the allowed set and words too many.
    for (const char* line : {"facebook dialog", "facebook dialog maybe", "facebook login now", "push token",
                             "push token a b", "webpopup goto", "store approve 2", "ad ready now"}) {
        auto r = au.run(line);
        EXPECT_FALSE(r.ok) << line;
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(r.message.rfind("bad line", 0), 0u) << line << ": " << r.message;
    }
}

TEST_F(Commands, AWaitingCommandAnswersWhatTheAppAsksForLater) {
    engine::Scope owner;
    FakeStore store(*engine, {{"10", "pack 2", "26 mxn"}});
    StubAutomation au(*engine);
    registerPlatformCommands(au.registry, {nullptr, &store, nullptr, nullptr, nullptr});
    std::vector<TransactionState> states;
    store.init("google", app, [&](const Transaction& t) { states.push_back(t.state); });
    // The app asks 200 ms after the command starts waiting (the store's deferral).
    engine->timers().schedule(
        200, [&] { store.purchase({"10"}); }, owner);
    // The call blocks in waitUntil, whose frames move the clock and so fire the timer. The
    // purchase made at 200 ms comes before the time-out at 300 ms and is cancelled as soon as the
    // wait sees it.
    EXPECT_TRUE(au.run("store cancel").ok);
    frames();
    EXPECT_EQ(states, std::vector<TransactionState>{TransactionState::cancelled});
}

TEST_F(Commands, DriveTheSandboxesAsTheirButtonsDo) {
    Http http(makeCurlTransport());
    // The test makes no Graph request, so the HTTP client is never polled here.
    DesktopFacebook fb(*engine, http, {"http://127.0.0.1:1", "Ana", {}, 3600});
    DesktopStore store(*engine, {{"2", "pack 2", "35 mxn"}});
    DesktopRewardedVideo ads(*engine, {1000, 5});
    DesktopPush push(*engine, Folder(docs.path(), true));
    StubAutomation au(*engine);
    registerPlatformCommands(au.registry, {&fb, &store, &ads, &push, nullptr});

    std::vector<std::string> heard;
    fb.login("id", {"email"}, app, [&](const FacebookLoginEvent& e) {
        heard.push_back(e.phase == FacebookLoginEvent::Phase::loginCancelled ? "fb cancelled" : "fb other");
    });
    store.init("apple", app,
               [&](const Transaction& t) { heard.push_back(std::string("store ") + transactionStateName(t.state)); });
    store.purchase({"2"});
    ads.init("vungle", "id", app, [&](const AdEvent& e) {
        heard.push_back("ad " + e.type + (e.type == "adView" ? (e.isCompletedView ? "+" : "-") : ""));
    });
    push.setListener(app, [&](const PushEvent& e) { heard.push_back("push " + e.token); });
    push.registerForNotifications({});
    // Unlike the fake, the desktop push service reports a token of its own after registering. This
    // frame delivers it so that clearing the list removes it from the comparison.
    frames();
    heard.clear(); // the generated token

    EXPECT_TRUE(au.run("facebook cancel").ok);
    // The command must take the drawn dialog away as its button would, and not just send the
    // event.
    EXPECT_FALSE(shown("Log in as Ana"));
    EXPECT_TRUE(au.run("store approve").ok);
    EXPECT_FALSE(shown("Buy pack 2 for $35 mxn?"));
    // Makes an ad available without the 1000 ms delay, so the show can follow directly.
    EXPECT_TRUE(au.run("ad ready").ok);
    ads.show("incentivized");
    EXPECT_TRUE(shown("Reward in 5 s"));
    EXPECT_TRUE(au.run("ad complete").ok);
    EXPECT_FALSE(shown("Reward in 5 s"));
    EXPECT_TRUE(au.run("push token given").ok);
    frames();
    // The events must come in the order of the commands, across all four services.
    EXPECT_EQ(heard, (std::vector<std::string>{"fb cancelled", "store purchased", "ad cachedAdAvailable", "ad adStart",
                                               "ad adView+", "ad adEnd", "push given"}));
}

TEST_F(Commands, PurchaseTrackingIsLoggedOnTheDesktopAndRecordedByTheFake) {
    DesktopNativeFunction desktop;
    desktop.trackPurchase("Life", 0.99);
    // The desktop version has nothing to query afterwards, so the test looks in the log lines that
    // the fixture captures.
    EXPECT_GE(log.count("[nativeFunction] trackPurchase Life 0.99"), 1);
    FakeNativeFunction fake;
    fake.trackPurchase("Life", 0.99);
    ASSERT_EQ(fake.purchases().size(), 1u);
    EXPECT_EQ(fake.purchases()[0].name, "Life");
    EXPECT_DOUBLE_EQ(fake.purchases()[0].price, 0.99);
}

} // namespace
