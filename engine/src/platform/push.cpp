// Push registration: the shared event queue, the desktop token and the fake.
#include "engine/platform/push.hpp"

#include "engine/crypto.hpp"
#include "engine/log.hpp"

namespace engine {

// The type falls back to "remote" when the notification is not an object or its "type" is not a
// string; data keeps the whole value either way.
void PushService::setLaunchNotification(const nlohmann::json& notification) {
    PushEvent ev;
    ev.type = "remote";
    if (notification.is_object()) {
        if (auto it = notification.find("type"); it != notification.end() && it->is_string())
            ev.type = it->get<std::string>();
    }
    ev.data = notification;
    launch_ = std::move(ev);
}

BasicPush::BasicPush(Engine& engine) : pump_(engine) {}

void BasicPush::setListener(const Scope& owner, PushListener listener) {
    listener_ = owner.bind<const PushEvent&>(std::move(listener));
    // Events that came before there was a listener are flushed from the queue, so the listener is
    // not called while setListener is still running.
    if (!waiting_.empty()) pump_.post([this] { flush(); });
}

void BasicPush::deliverToken(const std::string& token) {
    PushEvent ev;
    ev.type = "remoteRegistration";
    ev.token = token;
    post(std::move(ev));
}

void BasicPush::deliverNotification(const std::string& type, nlohmann::json data) {
    post(PushEvent{type, "", std::move(data)});
}

// Every event queues its own flush. The first to run with a listener set empties the list, and the
// later ones find nothing to do.
void BasicPush::post(PushEvent event) {
    waiting_.push_back(std::move(event));
    pump_.post([this] { flush(); });
}

void BasicPush::flush() {
    // The listener is tested on every pass because a call may change it; without one the events
    // stay in waiting_ in their order.
    while (listener_ && !waiting_.empty()) {
        PushEvent ev = std::move(waiting_.front());
        // Removed before the call, so an event whose listener throws is not delivered a second
        // time.
        waiting_.pop_front();
        auto listener = listener_; // the listener may replace itself
        listener(ev);
    }
}

DesktopPush::DesktopPush(Engine& engine, Folder documents) : BasicPush(engine), documents_(std::move(documents)) {}

void DesktopPush::registerForNotifications(PushRegistration) {
    registered_ = true;
    std::string token;
    // A stored token is reused only if it is exactly 64 lowercase hex digits, the form that 32
    // random bytes take below; anything else is replaced.
    if (auto kept = documents_.read(kTokenFile, 4096);
        kept && kept->size() == 64 && kept->find_first_not_of("0123456789abcdef") == std::string::npos)
        token = *kept;
    if (token.empty()) {
        token = crypto::toHex(crypto::randomBytes(32));
        // The token still holds for this run when the folder cannot keep it.
        if (!documents_.write(kTokenFile, token, WriteOptions{true, true}))
            logLine("[push] cannot keep the push token in the documents folder");
    }
    deliverToken(token);
}

// Sends no token by itself: a test supplies one through deliverToken.
void FakePush::registerForNotifications(PushRegistration registration) {
    registered_ = true;
    registrations_.push_back(std::move(registration));
}

} // namespace engine
