// Push registration: the desktop token kept across runs, events on the frame, waiting
// for a listener, scope-bound delivery, the fake's records and launch notifications.
#include "platform_fixture.hpp"

#include "engine/platform/push.hpp"

#include <sys/stat.h>

namespace {

using engine::DesktopPush;
using engine::FakePush;
using engine::Folder;
using engine::PushEvent;
using engine::PushRegistration;
using engine::Scope;

// The folder opens the same temporary documents directory that the engine uses, so a test can
// plant, read or inspect the token file behind the service's back. That directory belongs to the
// base class and so exists before the folder is made.
class Push : public plktest::PlatformTest {
  protected:
    Folder folder{docs.path(), true};
    Scope app;
    std::vector<PushEvent> events;
    engine::PushListener record = [this](const PushEvent& e) { events.push_back(e); };
};

// Accepts lower-case digits only. An empty string passes too, so callers check the length as well.
bool allHex(const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; }

TEST_F(Push, DesktopTokenIsGeneratedOnceKeptOwnerOnlyAndReportedOnAFrame) {
    std::string first;
    {
        // The inner block ends this service before the next one is made, as the end of a run
        // would. Only the file can carry the token over.
        DesktopPush push(*engine, folder);
        push.setListener(app, record);
        push.registerForNotifications(PushRegistration{"100000000001", {"badge", "sound", "alert"}});
        EXPECT_TRUE(events.empty()) << "delivered inside the call";
        frames();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, "remoteRegistration");
        first = events[0].token;
        EXPECT_EQ(first.size(), 64u);
        EXPECT_TRUE(allHex(first)) << first;
        EXPECT_TRUE(push.registered());
    }
    struct stat st {};
    ASSERT_EQ(::stat(folder.pathOf(DesktopPush::kTokenFile).c_str(), &st), 0);
    // The mask keeps the permission bits alone; 0600 lets the owner read and write and gives
    // everyone else nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Looks for the whole token in every captured log line, since it must not be written there.
    for (const auto& l : log.lines)
        EXPECT_EQ(l.find(first), std::string::npos) << "token logged: " << l;

    events.clear();
    DesktopPush again(*engine, folder); // a later run
    again.setListener(app, record);
    again.registerForNotifications({});
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].token, first);
}

TEST_F(Push, ADamagedOrUnwritableTokenStillGivesAToken) {
    // Five characters where a token has 64, so the stored value must be dropped and a new one
    // generated.
    ASSERT_TRUE(folder.write(DesktopPush::kTokenFile, "short"));
    DesktopPush push(*engine, folder);
    push.setListener(app, record);
    push.registerForNotifications({});
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].token.size(), 64u);
    // The new token also replaces the damaged file, so a later run would find it.
    EXPECT_EQ(folder.read(DesktopPush::kTokenFile), events[0].token);

    events.clear();
    // Opened as not writable, so the token cannot be kept, yet registering must still report one.
    DesktopPush readOnly(*engine, Folder(docs.path() / "none", false));
    readOnly.setListener(app, record);
    readOnly.registerForNotifications({});
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].token.size(), 64u);
}

TEST_F(Push, EventsWaitForAListenerAndDieWithItsScope) {
    FakePush push(*engine);
    push.registerForNotifications({});
    push.deliverToken("T1");
    // Frames pass with no listener set, and the token must not be lost in them.
    frames(3);
    push.setListener(app, record);
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].token, "T1");

    {
        Scope screen;
        // Takes the place of the first listener and ends with its scope at the next brace. The
        // earlier listener does not come back, so the notification below reaches nobody.
        push.setListener(screen, record);
    }
    push.deliverNotification("remote", {{"alert", "hola"}});
    frames();
    EXPECT_EQ(events.size(), 1u) << "a listener whose scope ended was called";
}

TEST_F(Push, FakeRecordsRegistrationsAndDeliversNotifications) {
    FakePush push(*engine);
    EXPECT_FALSE(push.registered());
    push.setListener(app, record);
    push.registerForNotifications(PushRegistration{"100000000001", {"badge", "sound", "alert"}});
    ASSERT_EQ(push.registrations().size(), 1u);
    EXPECT_EQ(push.registrations()[0].senderNumber, "100000000001");
    EXPECT_EQ(push.registrations()[0].notificationTypes, (std::vector<std::string>{"badge", "sound", "alert"}));
    // Registered as soon as the call returns, with no frame or token needed.
    EXPECT_TRUE(push.registered());

    push.deliverNotification("local", {{"alert", "a"}});
    push.deliverToken("abc");
    frames();
    // Two events, both delivered by the test: registering with the fake produces no token by
    // itself.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, "local");
    EXPECT_EQ(events[0].data["alert"], "a");
    EXPECT_EQ(events[1].type, "remoteRegistration");
    EXPECT_EQ(events[1].token, "abc");
}

TEST_F(Push, LaunchNotificationKeepsItsTypeElseCountsAsRemote) {
    struct Case {
        nlohmann::json given;
        std::string type;
    };
    // The type is used only when it is a string. The number 3, a missing field and a value that is
    // no object all fall back to "remote", and the data is kept whole in each case.
    const std::vector<Case> cases = {
        {{{"type", "local"}, {"alert", "x"}}, "local"},
        {{{"alert", "x"}}, "remote"},
        {{{"type", 3}}, "remote"},
        {"just text", "remote"},
    };
    for (const auto& c : cases) {
        FakePush push(*engine);
        EXPECT_FALSE(push.launchNotification());
        push.setLaunchNotification(c.given);
        ASSERT_TRUE(push.launchNotification()) << c.given;
        EXPECT_EQ(push.launchNotification()->type, c.type) << c.given;
        EXPECT_EQ(push.launchNotification()->data, c.given);
    }
}

} // namespace
