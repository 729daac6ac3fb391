// The web pop-up: callback matching, the desktop's loopback listener catching only the
// expected address, closing by hand, set-up failures, and the fake.
#include "platform_fixture.hpp"

#include "engine/platform/web_popup.hpp"

namespace {

using engine::DesktopWebPopup;
using engine::FakeWebPopup;
using engine::Scope;
using engine::WebPopupEvent;
using Type = WebPopupEvent::Type;

// Shares a scope and an event list among the pop-up tests. Events reach record in a later frame,
// so a test runs frames() or framesUntil() before it reads them.
class WebPopup : public plktest::PlatformTest {
  protected:
    Scope app;
    std::vector<WebPopupEvent> events;
    engine::WebPopupListener record = [this](const WebPopupEvent& e) { events.push_back(e); };
};

// A plain TEST, because matchesCallback works on two strings and needs no engine.
TEST(WebPopupCallback, MatchesTheCallbackAndWhatLiesBeneathIt) {
    struct Case {
        const char* url;
        const char* prefix;
        bool match;
    };
    // The address must begin with the prefix, and the prefix must end at a boundary: the end of
    // the address, '?', '#' or '/'. So "/cb?..." matches while "/cbx?..." does not, as 'x'
    // continues the name. A prefix that itself ends in '/' needs no further boundary. The callback
    // quoted inside another address's query does not count, and an empty prefix matches nothing.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:9/cb", "http://127.0.0.1:9/cb", true},
        {"http://127.0.0.1:9/cb?oauth_token=a&oauth_verifier=b", "http://127.0.0.1:9/cb", true},
        {"http://127.0.0.1:9/cb#x", "http://127.0.0.1:9/cb", true},
        {"http://127.0.0.1:9/cb/more", "http://127.0.0.1:9/cb", true},
        {"http://127.0.0.1:9/cbx?oauth_token=a", "http://127.0.0.1:9/cb", false},
        {"http://127.0.0.1:9/other?next=http://127.0.0.1:9/cb", "http://127.0.0.1:9/cb", false},
        {"http://127.0.0.1:9/c", "http://127.0.0.1:9/cb", false},
        {"http://127.0.0.1:9/cb/x", "http://127.0.0.1:9/cb/", true},
        {"http://127.0.0.1:9/cb", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::matchesCallback(c.url, c.prefix), c.match) << c.url << " / " << c.prefix;
}

// Gives the HTTP status, or -1 when no response came, which the tests read as nobody listening. It
// blocks the test's thread and no frame runs meanwhile, so the pop-up's listener has to answer
// from a thread of its own.
int get(int port, const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2, 0);
    auto res = client.Get(target.c_str());
    return res ? res->status : -1;
}

TEST_F(WebPopup, DesktopOpensTheBrowserAndReportsOnlyTheCallbackCaughtOnLoopback) {
    const int port = plktest::freePort();
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port) + "/twitter/callback";
    DesktopWebPopup popup(*engine, {prefix, {}});
    // Closes the pop-up from inside its own event, and only for the token it asked with, "rt". The
    // pop-up must therefore bear close() while it is delivering.
    popup.show("https://api.example/oauth/authorize?oauth_token=rt", app, [&](const WebPopupEvent& e) {
        events.push_back(e);
        if (e.type == Type::urlRequest && e.url.find("oauth_token=rt") != std::string::npos) popup.close();
    });
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(popup.browserUrls(), std::vector<std::string>{"https://api.example/oauth/authorize?oauth_token=rt"});
    EXPECT_TRUE(shown("Close"));
    ASSERT_EQ(popup.listeningPort(), port);

    // Neither path is the callback, the second by one letter past the boundary. They get 404 and
    // raise no event, so the first event below is the later request with the token "other".
    EXPECT_EQ(get(port, "/elsewhere?oauth_token=x"), 404);
    EXPECT_EQ(get(port, "/twitter/callbackx?oauth_token=x"), 404);
    EXPECT_EQ(get(port, "/twitter/callback?oauth_token=other&oauth_verifier=v"), 200);
    // The request is caught on another thread, so the frame that brings its event is not fixed.
    // Hence the wait on a condition and not a set number of frames.
    ASSERT_TRUE(framesUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0].type, Type::urlRequest);
    EXPECT_EQ(events[0].url, prefix + "?oauth_token=other&oauth_verifier=v");
    EXPECT_TRUE(popup.isOpen()) << "the listener did not close it";

    // "%2B" has to stay encoded. Decoded here it would be '+', which a later form decoding would
    // turn into a space, and the verifier would be wrong.
    EXPECT_EQ(get(port, "/twitter/callback?oauth_token=rt&oauth_verifier=v%2B1"), 200);
    ASSERT_TRUE(framesUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1].url, prefix + "?oauth_token=rt&oauth_verifier=v%2B1") << "the query must arrive as sent";
    EXPECT_FALSE(popup.isOpen());
    EXPECT_FALSE(shown("Close"));
    EXPECT_EQ(popup.listeningPort(), 0);
    EXPECT_EQ(get(port, "/twitter/callback?oauth_token=rt"), -1) << "still listening after close";
    // Gives a late event time to show itself. The app's own close() must not add a failed event to
    // the two already seen.
    frames(3);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WebPopup, DesktopClosedByHandFails) {
    const int port = plktest::freePort();
    std::vector<std::string> opened;
    // Stands in for opening a browser: it notes the address and returns true for opened.
    DesktopWebPopup popup(*engine, {"http://127.0.0.1:" + std::to_string(port) + "/cb", [&](const std::string& u) {
                                        opened.push_back(u);
                                        return true;
                                    }});
    popup.show("https://x/authorize", app, record);
    EXPECT_EQ(opened, std::vector<std::string>{"https://x/authorize"});
    ASSERT_TRUE(tap("Close"));
    EXPECT_FALSE(popup.isOpen());
    // The pop-up is already closed at the tap, but its failed event needs this frame.
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::failed);
    EXPECT_EQ(get(port, "/cb?oauth_token=a"), -1);
    // Nothing is open any more, so a second close by hand is refused.
    EXPECT_FALSE(popup.closeByHand());
}

TEST_F(WebPopup, DesktopThatCannotCatchTheCallbackFails) {
    // Holds a port for the "port taken" case, so it must outlive the loop.
    plktest::LoopbackStub busy([](httplib::Server&) {});
    struct Case {
        const char* what;
        std::string prefix;
        bool browser;
    };
    // Each case breaks one condition: a loopback host, a port named in the address, that port
    // being free, and a browser that opens. The last has a usable address and fails on the browser
    // alone.
    const std::vector<Case> cases = {
        {"not loopback", "https://example.com/cb", true},
        {"no port", "http://127.0.0.1/cb", true},
        {"port taken", busy.url("/cb"), true},
        {"browser refuses", "http://127.0.0.1:" + std::to_string(plktest::freePort()) + "/cb", false},
    };
    for (const auto& c : cases) {
        events.clear();
        DesktopWebPopup popup(*engine, {c.prefix, [&](const std::string&) { return c.browser; }});
        popup.show("https://x/authorize", app, record);
        EXPECT_FALSE(popup.isOpen()) << c.what;
        // No port may stay open after a failed show, even when the browser was the one to refuse.
        EXPECT_EQ(popup.listeningPort(), 0) << c.what;
        frames();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].type, Type::failed) << c.what;
        EXPECT_FALSE(events[0].errorText.empty());
    }
}

TEST_F(WebPopup, FakeReportsAddressesUntilClosed) {
    FakeWebPopup popup(*engine);
    // Before show there is no pop-up to send anywhere, so the address is refused.
    EXPECT_FALSE(popup.gotoUrl("http://a"));
    popup.show("https://x/authorize?oauth_token=rt", app, [&](const WebPopupEvent& e) {
        events.push_back(e);
        if (e.url == "http://cb?oauth_token=rt") popup.close();
    });
    EXPECT_EQ(popup.shown(), std::vector<std::string>{"https://x/authorize?oauth_token=rt"});
    EXPECT_TRUE(popup.gotoUrl("https://x/login"));
    EXPECT_TRUE(popup.gotoUrl("http://cb?oauth_token=rt"));
    // Still accepted, because the close happens in the listener, which does not run until the
    // frame. Three addresses are taken and two reported: the second one's event closes the pop-up
    // and the third is dropped.
    EXPECT_TRUE(popup.gotoUrl("http://after"));
    frames();
    ASSERT_EQ(events.size(), 2u) << "an address after the app closed it was reported";
    EXPECT_EQ(events[0].url, "https://x/login");
    EXPECT_EQ(events[1].url, "http://cb?oauth_token=rt");
    EXPECT_EQ(popup.closes(), 1);
    EXPECT_FALSE(popup.closeByHand());

    events.clear();
    // The same object can be shown again after a close, with another listener.
    popup.show("https://x/authorize", app, record);
    EXPECT_TRUE(popup.closeByHand());
    EXPECT_FALSE(popup.isOpen());
    frames();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::failed);
    EXPECT_EQ(popup.closes(), 1) << "closing by hand counted as the app's close";

    // An address of a pop-up that was closed and shown anew before the frame is not news
    // to the new one's listener.
    events.clear();
    std::vector<WebPopupEvent> old;
    popup.show("https://x/1", app, [&](const WebPopupEvent& e) { old.push_back(e); });
    popup.gotoUrl("http://late");
    popup.close();
    // The pop-up is open again when the frame runs, so being open is not enough to deliver the
    // waiting address. It has to belong to the present showing, and the one from "x/1" goes to
    // neither listener.
    popup.show("https://x/2", app, record);
    frames();
    EXPECT_TRUE(old.empty());
    EXPECT_TRUE(events.empty());
}

} // namespace
