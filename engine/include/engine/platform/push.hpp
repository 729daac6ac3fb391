// Push notifications: registration with the platform, the token it reports and the
// notification events. A desktop sandbox reports a token kept in the documents folder;
// a fake lets tests and the automation mode answer.
#pragma once

#include "engine/files.hpp"
#include "engine/platform/event_pump.hpp"
#include "engine/scope.hpp"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct PushEvent {
    std::string type;    // "remote", "local" or "remoteRegistration"
    std::string token;   // "remoteRegistration": the device's push token
    nlohmann::json data; // "remote", "local": the notification as the platform gives it
};
using PushListener = std::function<void(const PushEvent&)>;

// What the platform is told at registration (Android: the sender number; iOS: the
// notification types such as "badge", "sound", "alert").
struct PushRegistration {
    std::string senderNumber;
    std::vector<std::string> notificationTypes;
};

class PushService {
  public:
    virtual ~PushService() = default;
    // Asks the platform for a push token; it arrives as a "remoteRegistration" event.
    virtual void registerForNotifications(PushRegistration registration) = 0;
    // The notification handler: one for the whole run, replaced by a later call. Events
    // that come while there is none wait for it.
    virtual void setListener(const Scope& owner, PushListener listener) = 0;

    // The notification that launched the app, if any. Its type is its "type" member
    // when it has one, else "remote".
    const std::optional<PushEvent>& launchNotification() const { return launch_; }
    void setLaunchNotification(const nlohmann::json& notification);

  private:
    std::optional<PushEvent> launch_;
};

// How tests and the automation mode answer a push service.
class PushControl {
  public:
    virtual ~PushControl() = default;
    virtual bool registered() const = 0;
    // Reports `token` as the device's push token.
    virtual void deliverToken(const std::string& token) = 0;
};

// The event queue shared by the sandbox and the fake.
class BasicPush : public PushService, public PushControl {
  public:
    explicit BasicPush(Engine& engine);
    void setListener(const Scope& owner, PushListener listener) override;
    bool registered() const override { return registered_; }
    void deliverToken(const std::string& token) override;
    // A notification arrives ("remote" or "local").
    void deliverNotification(const std::string& type, nlohmann::json data);

  protected:
    void post(PushEvent event);
    bool registered_ = false;

  private:
    void flush();
    detail::EventPump pump_;
    PushListener listener_;
    std::deque<PushEvent> waiting_;
};

// The desktop: the token is 64 hex digits from the cryptographic source, generated at
// the first registration and kept owner-only in the documents folder for later runs.
class DesktopPush final : public BasicPush {
  public:
    DesktopPush(Engine& engine, Folder documents);
    void registerForNotifications(PushRegistration registration) override;
    static constexpr const char* kTokenFile = ".push_token";

  private:
    Folder documents_;
};

// Records every registration; tokens and notifications come from deliverToken and
// deliverNotification.
class FakePush final : public BasicPush {
  public:
    using BasicPush::BasicPush;
    void registerForNotifications(PushRegistration registration) override;
    const std::vector<PushRegistration>& registrations() const { return registrations_; }

  private:
    std::vector<PushRegistration> registrations_;
};

} // namespace engine
