// The analytics client and facade: the exact event and profile requests, the distinct id
// across runs, the game events, practice mode and the logged outcomes.
#include "app/tests/support/app_fixture.hpp"

#include "app/core/analytics.hpp"
#include "app/core/file_store.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plinkora {
namespace {

using nlohmann::json;
using testing::analyticsData;
using testing::AppFixture;
using testing::LogCapture;

// Each ready() builds a new App over the same files, so calling it again in one test stands for
// the next run. The recorded requests start afresh with each App, while what was saved to disk
// stays, unless the test removes it.
class AnalyticsTest : public AppFixture {
  protected:
    App& ready(std::optional<std::string> platform = std::nullopt) {
        App& app = makeApp(std::move(platform));
        app.mixpanel().init();
        return app;
    }
    std::vector<json> events() const {
        std::vector<json> out;
        // A body that can't be decoded becomes a null entry, so it still counts in the size checks
        // instead of vanishing.
        for (const auto& r : requestsTo("/mixpanel/track/"))
            out.push_back(analyticsData(r.body).value_or(json()));
        return out;
    }
    // Writes through app_, so an App must have been made first. The assertion returns only from
    // this helper; the test itself goes on after a failed save.
    void saveUserdata(const json& doc) { ASSERT_TRUE(app_->files().saveData(doc.dump(), "userdata")); }
};

TEST_F(AnalyticsTest, EventRequestHasItsExactForm) {
    App& app = ready(std::string("Linux"));
    // Set after init and before the event: `time` is taken when the event is tracked.
    app.engine().clock().setWall(1767225600); // 2026-01-01T00:00:00Z
    // On Linux the client's own `$os` is "emulator", so finding "given wins" in the payload shows
    // that the caller's entries override the super properties. The "+" and "/" in the campaign id
    // must come back unchanged after decoding.
    json props = {{"$os", "given wins"}, {"campaignId", "a+b/c"}};
    app.mixpanel().trackEvent("Home Campaigns", props);
    EXPECT_TRUE(props.contains("date")); // the caller's map is changed in place

    const auto tracks = requestsTo("/track/");
    ASSERT_EQ(tracks.size(), 1u);
    const engine::RecordedRequest& r = tracks[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "http://127.0.0.1:8765/mixpanel/track/");
    EXPECT_EQ(r.headers,
              (engine::Headers{{"Accept-Encoding", "gzip"}, {"Content-Type", "application/x-www-form-urlencoded"}}));
    // rfind from position 0 can only match at the start, which makes this a prefix test.
    ASSERT_EQ(r.body.rfind("ip=1&data=", 0), 0u);
    const std::string tail = "&callback=Home%20Campaigns";
    ASSERT_GE(r.body.size(), tail.size());
    EXPECT_EQ(r.body.substr(r.body.size() - tail.size()), tail);
    // 10 is the length of "ip=1&data=", so what remains between it and the callback is the encoded
    // data alone.
    const std::string data = r.body.substr(10, r.body.size() - 10 - tail.size());
    // Of the Base64 alphabet, only "+", "/" and "=" may appear escaped, and everything else must
    // be alphanumeric. The loop doesn't skip past an escape: the "2" and "B" of "%2B" are checked
    // on the next two rounds and pass as alphanumeric.
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '%') {
            const std::string esc = data.substr(i, 3);
            EXPECT_TRUE(esc == "%2B" || esc == "%2F" || esc == "%3D") << esc;
        } else {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(data[i]))) << data[i];
        }
    }

    const json payload = analyticsData(r.body).value();
    EXPECT_EQ(payload["event"], "Home Campaigns");
    const json& p = payload["properties"];
    EXPECT_EQ(p["token"], app.KEY().MIXPANEL_TOKEN);
    EXPECT_EQ(p["time"], 1767225600);
    EXPECT_EQ(p["distinct_id"], app.mixpanelClient().distinctId());
    EXPECT_EQ(p["$os"], "given wins");
    EXPECT_EQ(p["campaignId"], "a+b/c");
    EXPECT_EQ(p["date"], props["date"]);
    EXPECT_EQ(p["mp_lib"], "cpp");
    EXPECT_EQ(p["lib_version"], "1.0");
    EXPECT_EQ(p["gameName"], "Plinkora");
    EXPECT_EQ(p["$app_version"], kAndroidVersionCode);
    EXPECT_EQ(p["$screen_width"], 640);
    EXPECT_EQ(p["$screen_height"], 1136);
    // These two have no value on this platform and are left out entirely, not sent as null.
    EXPECT_FALSE(p.contains("$manufacturer"));
    EXPECT_FALSE(p.contains("$wifi"));
}

TEST_F(AnalyticsTest, SuperPropertiesFollowThePlatform) {
    // `ios` decides several things at once: whether the manufacturer and device model are present,
    // and whether the version is the app's version text or the Android version code. Linux counts
    // as not iOS and takes the Android code.
    struct Case {
        const char* platform;
        const char* os;
        bool ios;
    };
    for (const Case c : {Case{"Android", "android", false}, Case{"iOS", "iOS", true},
                         Case{"iPhone OS", "iPhone OS", true}, Case{"Linux", "emulator", false}}) {
        SCOPED_TRACE(c.platform);
        App& app = ready(std::string(c.platform));
        const json& sp = app.mixpanelClient().superProperties();
        // Both iOS names are passed through as given, while "Android" is lowered to "android" and
        // "Linux" is replaced by "emulator".
        EXPECT_EQ(sp["$os"], c.os);
        EXPECT_EQ(sp.contains("$manufacturer"), c.ios);
        EXPECT_EQ(sp.contains("$ios_device_model"), c.ios);
        if (c.ios) {
            EXPECT_FALSE(sp.contains("$screen_dpi"));
        }
        EXPECT_EQ(sp["$app_version"], c.ios ? json(kAppVersion) : json(kAndroidVersionCode));
    }
}

TEST_F(AnalyticsTest, ProfileRequestSetsThenUnionsAndCarriesTheLocalAddress) {
    // A listener on loopback: the lookup connects to it and reads 127.0.0.1 back.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and the system picks a free one. getsockname then reads back the
    // port that was chosen.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing ever calls accept: the system completes the connection from the backlog, which is
    // enough for the lookup to learn its local address.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

    Settings s = testing::localSettings();
    App& app = makeApp();
    // The socket address holds the port in network byte order, the settings in host order.
    app.settings().analytics.lookupPort = ntohs(addr.sin_port);
    // The client took its settings at construction: rebuild it on the changed port.
    MixpanelClient client(MixpanelClient::Deps{app.http(),
                                               app.tcpProbe(),
                                               app.files(),
                                               app.system(),
                                               app.engine().clock(),
                                               app.state(),
                                               app.settings().analytics,
                                               {},
                                               {}});
    // initialize returns an error text on failure and nothing on success, so a false value is the
    // good outcome.
    ASSERT_FALSE(client.initialize(s.KEY.MIXPANEL_TOKEN, s.KEY.APP_NAME, std::string("1.0.0")));
    app.state().userData.name = "Ana";
    app.state().userData.lastName = "López";
    app.state().userData.gender = "female";
    // Setting the e-mail is enough to send the profile; no updateProfile call follows. The names
    // and gender have to be in the state before it.
    client.setProfileEmail(std::string("ana.lopez@example.com"));
    // The lookup runs over a real socket, so its answer takes real time. The loop stops as soon as
    // the request is recorded, or after 200 frames with a millisecond between them.
    for (int i = 0; i < 200 && requestsTo("/engage/").empty(); ++i) {
        app.engine().runFrames(1);
        ::usleep(1000);
    }
    ::close(listener);

    const auto engages = requestsTo("/engage/");
    ASSERT_EQ(engages.size(), 1u);
    EXPECT_EQ(engages[0].url, "http://127.0.0.1:8765/mixpanel/engage/");
    // Unlike an event, a profile request carries no callback parameter.
    EXPECT_EQ(engages[0].body.find("&callback"), std::string::npos);
    const json updates = analyticsData(engages[0].body).value();
    ASSERT_EQ(updates.size(), 2u);
    // The address stands twice in this update, beside `$set` and inside it, whereas the union
    // below has it only at the top level.
    const json expectedSet = {{"$token", s.KEY.MIXPANEL_TOKEN},
                              {"$distinct_id", "ana.lopez@example.com"},
                              {"$ip", "127.0.0.1"},
                              {"$set",
                               {{"$email", "ana.lopez@example.com"},
                                {"$first_name", "Ana"},
                                {"$last_name", "López"},
                                {"$gender", "female"},
                                {"$ip", "127.0.0.1"}}}};
    EXPECT_EQ(updates[0], expectedSet);
    const json expectedUnion = {{"$token", s.KEY.MIXPANEL_TOKEN},
                                {"$distinct_id", "ana.lopez@example.com"},
                                {"$ip", "127.0.0.1"},
                                {"$union", {{"$ios_devices", json::array({app.system().deviceId()})}}}};
    EXPECT_EQ(updates[1], expectedUnion);
}

TEST_F(AnalyticsTest, ProfileGoesWithoutAddressWhenTheLookupFails) {
    App& app = ready();
    // Offline before the update, since the lookup starts with it. A failed lookup must not hold
    // the profile back: the request still goes, with the address missing from every place where it
    // would stand.
    app.tcpProbe().setOffline(true);
    saveUserdata({{"email", "ana.lopez@example.com"}});
    app.mixpanel().updateProfile();
    app.engine().runFrames(3);
    const auto engages = requestsTo("/engage/");
    ASSERT_EQ(engages.size(), 1u);
    const json updates = analyticsData(engages[0].body).value();
    ASSERT_EQ(updates.size(), 2u);
    for (const json& u : updates)
        EXPECT_FALSE(u.contains("$ip")) << u;
    EXPECT_FALSE(updates[0]["$set"].contains("$ip"));
}

TEST_F(AnalyticsTest, DistinctIdIsMadeOnceThenReplacedByTheProfileEmail) {
    ready();
    const std::string first = app_->mixpanelClient().distinctId();
    // 44 characters ending in one "=" is the Base64 form of 32 bytes: ten full groups of three
    // give 40 characters, and the last two bytes give three more and the padding.
    EXPECT_EQ(first.size(), 44u);
    EXPECT_EQ(first.back(), '=');
    EXPECT_EQ(app_->files().openFile("mixpanel.txt"), first);

    ready(); // the next run reads it back
    EXPECT_EQ(app_->mixpanelClient().distinctId(), first);

    app_->tcpProbe().setOffline(true);
    saveUserdata({{"email", "ana.lopez@example.com"}});
    app_->mixpanel().updateProfile();
    // No frame has run since updateProfile, so the e-mail is stored as the new id at once, without
    // waiting for the lookup or the reply.
    EXPECT_EQ(app_->files().openFile("mixpanel.txt"), "ana.lopez@example.com");

    ready();
    EXPECT_EQ(app_->mixpanelClient().distinctId(), "ana.lopez@example.com");
}

TEST_F(AnalyticsTest, AKeptDistinctIdOfNeitherFormIsMadeAgain) {
    const std::string made = "q0F5n2kQ8hQm0m7b3C9dJm3p1x2y4z6A8B0C2D4E6F8=";
    const std::string outside = (root_ / "outside.txt").string();
    struct Case {
        std::string label;
        std::function<void(const std::filesystem::path&)> put; // lays mixpanel.txt
        std::optional<std::string> kept;                       // the id read back, or made again
    };
    // The inner function keeps its own copy of the text, because it is called long after this
    // parameter is gone.
    auto text = [](std::string t) {
        return [t](const std::filesystem::path& p) { ASSERT_TRUE(engine::writeFileAtomic(p, t)); };
    };
    // An id is kept only if the whole file has one of the two forms; a single line end after a
    // good id is enough to refuse it. The 5000-character address is shaped like an e-mail, so its
    // length is what rules it out.
    const std::vector<Case> cases = {
        {"a made id", text(made), made},
        {"an e-mail", text("ana.lopez@example.com"), "ana.lopez@example.com"},
        {"an accented e-mail", text("josé@correo.mx"), "josé@correo.mx"},
        {"junk", text("\xff\xfe{]"), std::nullopt},
        {"empty", text(""), std::nullopt},
        {"a line end after the id", text(made + "\n"), std::nullopt},
        {"an e-mail with a blank", text("ana lopez@example.com"), std::nullopt},
        {"no @", text("ana.lopez.example.com"), std::nullopt},
        {"large", text(std::string(5000, 'a') + "@example.com"), std::nullopt},
        {"over the cap", text(std::string(2 * 1024 * 1024, 'a')), std::nullopt},
        {"a link to another file",
         [&](const std::filesystem::path& p) {
             // The target holds a well-formed address, so it is the link that gets refused, not
             // the content.
             ASSERT_TRUE(engine::writeFileAtomic(outside, "someone.else@example.com"));
             std::filesystem::create_symlink(outside, p);
         },
         std::nullopt},
    };
    const std::filesystem::path file = root_ / "docs" / "mixpanel.txt";
    for (const Case& c : cases) {
        // Clears the id left by the case before, which would otherwise be read back. On a link
        // this removes the link and not its target.
        std::filesystem::remove(file);
        c.put(file);
        ready();
        const std::string id = app_->mixpanelClient().distinctId();
        if (c.kept) {
            EXPECT_EQ(id, *c.kept) << c.label;
            continue;
        }
        EXPECT_EQ(id.size(), 44u) << c.label;
        EXPECT_TRUE(analytics::isKeptDistinctId(id)) << c.label;
        // The new id must replace the link with a regular file. Writing through it would overwrite
        // the other file, which is checked after the loop.
        EXPECT_FALSE(std::filesystem::is_symlink(file)) << c.label;
        EXPECT_EQ(app_->files().openFile("mixpanel.txt"), id) << c.label;
        // Every event carries it, with a payload the service can read.
        app_->mixpanel().trackEvent("Home Campaigns");
        // Bytes that aren't valid UTF-8 make encodeData return an empty text, so a kept junk id
        // would empty the data of every event, not just spoil one field.
        const auto sent = analyticsData(transport_->last().body);
        ASSERT_TRUE(sent) << c.label;
        EXPECT_EQ((*sent)["properties"]["distinct_id"], id) << c.label;
    }
    EXPECT_EQ(engine::readFile(outside), "someone.else@example.com"); // never written through
}

TEST_F(AnalyticsTest, InitHasEffectOnlyOnceAndNeverSends) {
    LogCapture log;
    App& app = makeApp();
    for (int i = 0; i < 10; ++i)
        app.mixpanel().init();
    EXPECT_EQ(log.count("[Mixpanel] Initialized successfully"), 1);
    EXPECT_TRUE(transport_->requests().empty());

    MixpanelClient& c = app.mixpanelClient();
    // The token is checked even on a client that is already initialised, and the error comes back
    // as text.
    EXPECT_EQ(c.initialize("", std::nullopt, std::nullopt), "Token must be a string and not empty.");
}

TEST_F(AnalyticsTest, CallsBeforeInitialisationOnlyLog) {
    LogCapture log;
    App& app = makeApp();
    app.mixpanel().trackEvent("Login Press");
    app.mixpanelClient().setProfileEmail(std::string("a@b.c"));
    app.mixpanelClient().updateProfile(); // no profile yet: silent
    app.engine().runFrames(3);
    // One line each from trackEvent and setProfileEmail. The refused e-mail leaves no profile
    // behind, so updateProfile has nothing to send and adds no third line.
    EXPECT_EQ(log.count("[Mixpanel] You must initialize mixpanel first!"), 2);
    EXPECT_TRUE(transport_->requests().empty());
}

TEST_F(AnalyticsTest, SponsoredGameEventsGoOutTwiceWithEqualProperties) {
    App& app = ready();
    saveUserdata({{"email", "ana.lopez@example.com"}, {"gender", "female"}});
    SharedState& s = app.state();
    s.actualGame = "munchora";
    // With the brand flag and a campaign id set, the same properties go out a second time under
    // the campaign's name: "Playing_munchora", then "Playing_17".
    s.isBrand = true;
    s.campaignID = "17";
    s.timePlay = 12.5;
    s.timeGamePlay = 30;
    // Each call adds one to the named counter, so two calls give 2, while gameEventsValue stores
    // the value it is given.
    app.mixpanel().gameEvents("Cookies");
    app.mixpanel().gameEvents("Cookies");
    app.mixpanel().gameEventsValue("Level", "hard");
    app.mixpanel().addToScore(1200);
    app.mixpanel().sendGameEvents();

    const auto ev = events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]["event"], "Playing_munchora");
    EXPECT_EQ(ev[1]["event"], "Playing_17");
    EXPECT_EQ(ev[0]["properties"], ev[1]["properties"]);
    const json& p = ev[0]["properties"];
    // Counters stay numbers, but the score and the times are sent as text: 12.5 becomes "12.5" and
    // 30 becomes "30".
    EXPECT_EQ(p["Cookies"], 2);
    EXPECT_EQ(p["Level"], "hard");
    EXPECT_EQ(p["score"], "1200");
    EXPECT_EQ(p["Total_time_var"], "12.5");
    EXPECT_EQ(p["Total_time_hour"], "30");
    // Times that were never set are still sent, as "0".
    EXPECT_EQ(p["Total_time_Play"], "0");
    EXPECT_EQ(p["Time lost"], "0");
    EXPECT_EQ(p["Gender"], "female");
    EXPECT_EQ(p["Device ID"], app.system().deviceId());
    EXPECT_EQ(p["Device ID 64"], engine::crypto::base64Encode(app.system().deviceId()));
    // The date is added by trackEvent, and game events don't get one.
    EXPECT_FALSE(p.contains("date"));
    EXPECT_TRUE(app.mixpanel().counters().empty());
}

TEST_F(AnalyticsTest, GameEventEntriesPerGame) {
    // Which entries go out depends on the game: the score for two of them, the play times for
    // munchora only. A game outside the known ones sends nothing.
    struct Case {
        const char* game;
        bool sent;
        bool score;
        bool munchoraTimes;
    };
    for (const Case c : {Case{"munchora", true, true, true}, Case{"orbizoom", true, true, false},
                         Case{"blipdash", true, false, false}, Case{"tetris", false, false, false}}) {
        SCOPED_TRACE(c.game);
        App& app = ready();
        app.state().actualGame = c.game;
        app.mixpanel().gameEvents("Taps");
        // The score is also accepted as text.
        app.mixpanel().addToScore("900");
        app.mixpanel().sendGameEvents();
        const auto ev = events();
        ASSERT_EQ(ev.size(), c.sent ? 1u : 0u);
        // Checked before the unsent case is skipped: the counters are emptied even when the game
        // sends nothing, so they can't leak into the next game's event.
        EXPECT_TRUE(app.mixpanel().counters().empty());
        if (!c.sent) continue;
        const json& p = ev[0]["properties"];
        EXPECT_EQ(ev[0]["event"], std::string("Playing_") + c.game);
        EXPECT_EQ(p.contains("score"), c.score);
        EXPECT_EQ(p.contains("Total_time_var"), c.munchoraTimes);
        EXPECT_FALSE(p.contains("Gender")); // no userdata document
        EXPECT_TRUE(p.contains("Device ID 64"));
    }
}

TEST_F(AnalyticsTest, PracticeModeSendsNothingButKeepsCounting) {
    App& app = makeApp();
    SharedState& s = app.state();
    // An init in practice mode is refused without using up the single one that counts, so the init
    // after the flag is cleared still succeeds.
    s.isDebug = true;
    app.mixpanel().init();
    EXPECT_FALSE(app.mixpanelClient().initialized());

    s.isDebug = false;
    app.mixpanel().init();
    // Practice mode is turned on again after a good init, so what follows tests the check made by
    // each call and not an uninitialised client.
    s.isDebug = true;
    s.actualGame = "blipdash";
    json props = json::object();
    app.mixpanel().trackEvent("Practice", props);
    // The caller's map gets its date even though the event itself is dropped.
    EXPECT_TRUE(props.contains("date"));
    app.mixpanel().addToScore(500);
    // Practice points are ignored, so the score stays unset instead of becoming 0 or 500.
    EXPECT_FALSE(app.mixpanel().score());
    app.mixpanel().updateProfile();
    app.mixpanel().gameEvents("Dots");
    app.mixpanel().gameEventsValue("Score", 40);
    EXPECT_EQ(app.mixpanel().counters(), (json{{"Dots", 1}, {"Score", 40}}));
    app.engine().runFrames(2);
    EXPECT_TRUE(transport_->requests().empty());

    // Counters of a practice round that never sent them wait for the next game event...
    s.isDebug = false;
    app.mixpanel().trackEvent("Home Campaigns");
    ASSERT_EQ(events().size(), 1u);
    EXPECT_FALSE(events()[0]["properties"].contains("Dots")); // ...never a single event
    s.actualGame = "munchora";
    app.mixpanel().gameEvents("Dots");
    app.mixpanel().sendGameEvents();
    ASSERT_EQ(events().size(), 2u);
    // One count from the practice round and one from the call just above.
    EXPECT_EQ(events()[1]["properties"]["Dots"], 2);
    EXPECT_EQ(events()[1]["properties"]["Score"], 40);

    // ...while a send asked for in practice mode sends nothing and empties them.
    s.isDebug = true;
    app.mixpanel().gameEvents("Dots");
    app.mixpanel().sendGameEvents();
    EXPECT_TRUE(app.mixpanel().counters().empty());
    // Still the two events from before: the send emptied the counters without making a request.
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(AnalyticsTest, OutcomesAreLoggedByReplyLength) {
    // An event's outcome is judged by the length of the reply: three characters or none are
    // reported as invalid, five pass silently. A failed request has its own message, and each case
    // checks that the other line is absent.
    struct Case {
        engine::ScriptedReply reply;
        const char* logged; // nullptr: nothing
    };
    const Case cases[] = {
        {engine::ScriptedReply::ok("abc"), "[Mixpanel] No valid response received."},
        {engine::ScriptedReply::ok(""), "[Mixpanel] No valid response received."},
        {engine::ScriptedReply::ok("abcde"), nullptr},
        {engine::ScriptedReply::failure(), "[Mixpanel] Event was not sent."},
    };
    for (const Case& c : cases) {
        App& app = ready();
        LogCapture log;
        // Queued before the event, so that it is there when the request asks for its reply.
        transport_->queueReply(c.reply);
        app.mixpanel().trackEvent("Login Press");
        app.engine().runFrames(2);
        for (const char* line : {"[Mixpanel] No valid response received.", "[Mixpanel] Event was not sent."})
            EXPECT_EQ(log.count(line), c.logged && std::string(c.logged) == line ? 1 : 0) << c.reply.body;
    }
    // A profile reply is judged by its content instead: "1" is success and "0" logs the failure,
    // though both are a single character.
    for (const auto& [body, unsuccessful] : {std::pair{"1", 0}, std::pair{"0", 1}}) {
        App& app = ready();
        // With the lookup failing, the profile goes out without an address and a few frames are
        // enough to get its reply.
        app.tcpProbe().setOffline(true);
        LogCapture log;
        transport_->queueReply(engine::ScriptedReply::ok(body));
        app.mixpanelClient().setProfileEmail(std::string("a@b.c"));
        app.engine().runFrames(4);
        EXPECT_EQ(log.count("[Mixpanel] profile update was sent but was unsuccessful."), unsuccessful) << body;
    }
}

TEST(AnalyticsEncoding, DataIsBase64ThenFormEncoded) {
    // Only Base64's "+", "/" and "=" change.
    EXPECT_EQ(analytics::encodeData(json{{"a", "?\?>"}}), "eyJhIjoiPz8%2BIn0%3D");
    EXPECT_EQ(analytics::encodeData(json{{"a", "?>?~"}}), "eyJhIjoiPz4%2FfiJ9");
    // JSON text must be valid UTF-8, so these bytes give an empty result instead of an exception.
    EXPECT_EQ(analytics::encodeData(json{{"a", std::string("\xff\xfe")}}), ""); // not encodable
    // A whole number loses its decimal part, which is how a time of 30 is sent as "30" and not
    // "30.0".
    EXPECT_EQ(analytics::numberText(10), "10");
    EXPECT_EQ(analytics::numberText(10.5), "10.5");
}

} // namespace
} // namespace plinkora
