// Gallery page for the desktop platform sandboxes: one button per service opens its drawn
// dialog (or its browser page, or its log line), and a line under each shows the last event
// that service reported. Headless, the store's dialog is opened so the picture shows it.
#include "gallery_pages.hpp"

#include "engine/http.hpp"
#include "engine/log.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/facebook.hpp"
#include "engine/platform/native_functions.hpp"
#include "engine/platform/push.hpp"
#include "engine/platform/store.hpp"
#include "engine/platform/web_popup.hpp"
#include "engine/tcp_probe.hpp"
#include "engine/widgets/button.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine::gallery {
namespace {

// Nothing on this page sends a Graph request, so the address need not answer (discard port).
const char* const kGraphUrl = "http://127.0.0.1:9/graph";
const char* const kProduct = "pack_1";

// A loopback port that was free a moment ago, for the pop-up's callback listener (which
// must not share the local backend's port); 0 when none could be had.
// The window hands the pop-up's page to the system browser; headless opens nothing.
std::function<bool(const std::string&)> browserFor(const Engine& e) {
    if (e.headless()) return [](const std::string&) { return true; };
    return nullptr; // the sandbox's own default
}

enum Row { kLogin, kFeed, kBuy, kVideo, kPopup, kPush, kTrack, kRows };

struct PageLife {
    PageLife(Engine& e, std::string callbackPrefix)
        : http(makeCurlTransport()), facebook(e, http, {kGraphUrl, "Ana López", {}, 60LL * 24 * 3600}),
          store(e, {{kProduct, "pack 1", "0.99"}, {"pack_2", "pack 2", "1.99"}}), ads(e),
          popup(e, {std::move(callbackPrefix), browserFor(e)}), push(e, Folder(e.config().documentsDir, true)) {}
    ~PageLife() {
        scope.end();
        removeLogSink(logSink);
    }

    Http http; // before the service that sends through it, so it goes after it
    DesktopFacebook facebook;
    DesktopStore store;
    DesktopRewardedVideo ads;
    DesktopWebPopup popup;
    DesktopPush push;
    DesktopNativeFunction native;
    std::array<TextPtr, kRows> status;
    std::string popupUrl; // the page the pop-up opens: its own callback, so a browser ends it
    std::string lastView; // the ad's "adView" outcome, shown with its "adEnd"
    int logSink = 0;
    Scope scope; // last: its listeners end before any service goes
};

void show(PageLife& p, Row row, std::string text) { p.status[row]->setText(std::move(text)); }

// Tokens are never shown: a log-in shows only that it succeeded.
std::string loginText(const FacebookLoginEvent& e) {
    switch (e.phase) {
    case FacebookLoginEvent::Phase::login: return "login ok";
    case FacebookLoginEvent::Phase::loginCancelled: return "login: cancelled";
    case FacebookLoginEvent::Phase::loginFailed: return "login: failed (" + e.errorText + ")";
    }
    return "";
}

std::string adText(PageLife& p, const AdEvent& e) {
    if (e.type == "adStart") return e.isError ? "adStart: error (no ad cached yet)" : "adStart";
    if (e.type == "adView") {
        p.lastView = e.isCompletedView ? "completed view" : "view not completed";
        return "adView: " + p.lastView;
    }
    if (e.type == "adEnd") return "adEnd (" + p.lastView + ")";
    return e.type;
}

// The callback's query may carry credentials in real use, so only its address is shown.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

void listen(PageLife& p, Engine& e) {
    const Scope& s = p.scope;
    e.addFrameHook(
        FramePhase::network, [&p] { p.http.poll(); }, p.scope);

    p.store.init("google", s, [&p](const Transaction& t) {
        std::string text = std::string(transactionStateName(t.state)) + " " + t.productId;
        if (!t.errorText.empty()) text += " (" + t.errorText + ")";
        show(p, kBuy, text);
        if (t.state == TransactionState::purchased || t.state == TransactionState::restored)
            p.store.finishTransaction(t);
    });
    p.ads.init("vungle", "gallery", s, [&p](const AdEvent& ev) { show(p, kVideo, adText(p, ev)); });
    p.push.setListener(s, [&p](const PushEvent& ev) {
        if (ev.type == "remoteRegistration")
            show(p, kPush,
                 "remoteRegistration: token received (" + std::to_string(ev.token.size()) +
                     " hex digits, kept in documents)");
        else
            show(p, kPush, ev.type + " notification");
    });
    // Purchase tracking reports nothing back: its log line is all there is to see.
    p.logSink = addLogSink([&p](std::string_view line) {
        if (line.rfind("[nativeFunction]", 0) == 0) show(p, kTrack, std::string(line));
    });
}

void press(PageLife& p, Row row) {
    const Scope& s = p.scope;
    switch (row) {
    case kLogin:
        show(p, kLogin, "log-in dialog open");
        p.facebook.login("gallery", {"email", "user_friends"}, s,
                         [&p](const FacebookLoginEvent& e) { show(p, kLogin, loginText(e)); });
        break;
    case kFeed:
        show(p, kFeed, "feed dialog open");
        p.facebook.showFeedDialog(
            {"http://127.0.0.1/", "http://127.0.0.1/picture.png", "Gallery", "A caption", "A description of the post"},
            s, [&p](const FeedDialogResult& r) { show(p, kFeed, r.url ? "feed: " + *r.url : "feed: cancelled"); });
        break;
    case kBuy:
        show(p, kBuy, std::string("asking to buy ") + kProduct);
        p.store.purchase({kProduct});
        break;
    case kVideo: p.ads.show("incentivized"); break;
    case kPopup: {
        show(p, kPopup, "open: waiting for the callback");
        p.popup.show(p.popupUrl, s, [&p](const WebPopupEvent& e) {
            if (e.type == WebPopupEvent::Type::failed) {
                show(p, kPopup, "failed (" + e.errorText + ")");
                return;
            }
            // As the app does: the callback address ends the pop-up.
            p.popup.close();
            show(p, kPopup, "urlRequest " + withoutQuery(e.url) + ", closed");
        });
        break;
    }
    case kPush:
        show(p, kPush, "registering");
        p.push.registerForNotifications({"000000000000", {"badge", "sound", "alert"}});
        break;
    case kTrack: p.native.trackPurchase("Life", 0.99); break;
    case kRows: break;
    }
}

PageState build(PageContext& c) {
    Engine& e = c.engine;
    const float w = e.viewWidth();
    const int port = engine::freeLoopbackPort();
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port) + "/callback";
    auto life = std::make_shared<PageLife>(e, prefix);
    life->popupUrl = prefix + "?from=gallery";

    auto title = e.addText(&c.view, {"Platform sandboxes", "ProximaNova-Bold", 18}, w / 2, 20);
    title->setFill(1, 1, 1);
    auto hint = e.addText(&c.view, {"each button opens its desktop sandbox", "ProximaNova-Regular", 11}, w / 2, 40);
    hint->setFill(0.7f, 0.7f, 0.75f);

    const std::array<const char*, kRows> labels = {"Facebook log-in", "Feed dialog", "Buy pack",      "Rewarded video",
                                                   "Web pop-up",      "Push token",  "Track purchase"};
    const std::array<const char*, kRows> ids = {"sandbox_login", "sandbox_feed", "sandbox_buy",  "sandbox_video",
                                                "sandbox_popup", "sandbox_push", "sandbox_track"};
    constexpr float kTop = 78, kStep = 64;
    std::weak_ptr<PageLife> weak = life;
    for (int i = 0; i < kRows; ++i) {
        const float y = kTop + kStep * static_cast<float>(i);
        ButtonOptions o;
        o.id = ids[i];
        o.label = labels[i];
        o.font = "ProximaNova-Bold";
        o.width = 200;
        o.height = 34;
        const Row row = static_cast<Row>(i);
        o.onRelease = [weak, row](Button&, const TouchEvent&) {
            if (auto p = weak.lock()) press(*p, row);
        };
        addButton(e, &c.view, o, w / 2, y);
        TextOptions t{"no event yet", "ProximaNova-Regular", 11, w - 20, TextAlign::center};
        life->status[i] = e.addText(&c.view, t, w / 2, y + 26);
        life->status[i]->setFill(0.6f, 0.9f, 1);
    }
    if (port == 0) show(*life, kPopup, "no free loopback port for the callback");

    listen(*life, e);
    if (c.screenshot) press(*life, kBuy);
    return life;
}

const GalleryPageRegistration kSandboxes{"platform sandboxes", build, 20};

} // namespace
} // namespace engine::gallery
