// A full-screen web pop-up that reports every address its page is sent to; the app may
// answer by closing it, and a pop-up the player closes ends as "failed". On the desktop
// the page opens in the system browser and the callback address is caught on loopback.
#pragma once

#include "engine/platform/event_pump.hpp"
#include "engine/scope.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
namespace detail {
class SandboxDialog;
}

struct WebPopupEvent {
    enum class Type { urlRequest, failed };
    Type type = Type::urlRequest;
    std::string url;       // urlRequest: the address the page is sent to
    std::string errorText; // failed: why (closed by the player, no listener)
};
using WebPopupListener = std::function<void(const WebPopupEvent&)>;

class WebPopup {
  public:
    virtual ~WebPopup() = default;
    // Opens `url`, replacing a pop-up that is open (which then reports nothing more).
    virtual void show(const std::string& url, const Scope& owner, WebPopupListener listener) = 0;
    // Closes it without an event; safe when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// How tests and the automation mode drive a pop-up.
class WebPopupControl {
  public:
    virtual ~WebPopupControl() = default;
    virtual bool popupOpen() const = 0;
    // The page is sent to `url`; false when no pop-up is open.
    virtual bool gotoUrl(const std::string& url) = 0;
    // The player closes the pop-up ("failed"); false when none is open.
    virtual bool closeByHand() = 0;
};

// Whether `url` is the callback address `prefix` or lies beneath it: equal, or followed
// by "?", "#" or "/" (so "http://h/cb" does not take "http://h/cbx").
bool matchesCallback(const std::string& url, const std::string& prefix);

struct DesktopWebPopupOptions {
    // The callback address the page ends on, "http://127.0.0.1:PORT/path": the listener
    // binds that port on 127.0.0.1 and reports only addresses beneath it.
    std::string callbackPrefix;
    // Opens an address in the system browser; default SDL_OpenURL (headless or scripted: nothing).
    std::function<bool(const std::string&)> openBrowser;
};

// The desktop: opens the page in the system browser, draws a "Close" card in the app's
// window, and reports callback requests caught by a loopback listener thread (handed to
// the frame thread through a locked queue, polled once per frame).
class DesktopWebPopup final : public WebPopup, public WebPopupControl {
  public:
    DesktopWebPopup(Engine& engine, DesktopWebPopupOptions options);
    ~DesktopWebPopup() override;

    void show(const std::string& url, const Scope& owner, WebPopupListener listener) override;
    void close() override;
    bool isOpen() const override { return open_; }

    bool popupOpen() const override { return open_; }
    bool gotoUrl(const std::string& url) override;
    bool closeByHand() override;

    // Addresses handed to the browser, in order (headless and scripted runs only record them).
    const std::vector<std::string>& browserUrls() const { return browserUrls_; }
    // The port the listener is bound to while open, else 0.
    int listeningPort() const;

  private:
    struct Listener;
    void poll();
    void fail(std::string why);
    Engine& engine_;
    DesktopWebPopupOptions options_;
    detail::EventPump pump_;
    Scope hooks_;
    bool open_ = false;
    unsigned showing_ = 0; // counts shows, so a late event of an earlier one is dropped
    WebPopupListener listener_;
    std::unique_ptr<Listener> server_;
    std::unique_ptr<detail::SandboxDialog> card_;
    std::vector<std::string> browserUrls_;
};

// Records every pop-up shown and closed; the page's addresses come from gotoUrl.
class FakeWebPopup final : public WebPopup, public WebPopupControl {
  public:
    explicit FakeWebPopup(Engine& engine);
    void show(const std::string& url, const Scope& owner, WebPopupListener listener) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool popupOpen() const override { return open_; }
    bool gotoUrl(const std::string& url) override;
    bool closeByHand() override;

    const std::vector<std::string>& shown() const { return shown_; }
    int closes() const { return closes_; }

  private:
    detail::EventPump pump_;
    bool open_ = false;
    unsigned showing_ = 0;
    WebPopupListener listener_;
    std::vector<std::string> shown_;
    int closes_ = 0;
};

} // namespace engine
