// What the platform tells about itself: names, versions, the device id, the screen, and
// the phone-only facilities that are absent or no-ops on a desktop.
#pragma once

#include "engine/files.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class SystemInfo {
  public:
    // documents holds the device id file; appVersion and androidVersionCode are the
    // build's version, as the app passes them.
    SystemInfo(Folder documents, std::string appVersion, std::int64_t androidVersionCode);

    // SDL's platform name ("Linux", "Mac OS X", "Windows", "Android", "iOS") unless
    // overridden (--platform); an empty override restores SDL's.
    const std::string& platformName() const { return platformName_; }
    void setPlatformName(std::string name);
    const std::string& nativePlatformName() const { return nativePlatform_; }

    // Generated once (32 lower-case hex digits from the cryptographic source) and kept
    // owner-only in the documents folder; later runs read it back. Should the folder be
    // unwritable the id still holds for this run.
    const std::string& deviceId();

    const std::string& appVersion() const { return appVersion_; }
    std::int64_t androidVersionCode() const { return androidVersionCode_; }

    // The machine's product name where the system gives one.
    const std::optional<std::string>& deviceModel() const { return deviceModel_; }
    // The kernel or OS release and the hardware architecture ("x86_64").
    const std::string& platformVersion() const { return platformVersion_; }
    const std::string& architecture() const { return architecture_; }
    // "device" on a phone build, "simulator" on a desktop (whatever name it reports).
    std::string environment() const;

    // Set by the window or headless backend; the density is absent when unknown.
    void setScreen(int pixelWidth, int pixelHeight, std::optional<double> horizontalDpi);
    int screenPixelWidth() const { return screenW_; }
    int screenPixelHeight() const { return screenH_; }
    const std::optional<double>& screenDpi() const { return screenDpi_; }
    // The horizontal density SDL reports for the first display (video must be started).
    static std::optional<double> displayDpi();

    // Phones only: empty here.
    std::string advertisingId() const { return {}; }
    // Seconds of processor time used by the program.
    double processorClock() const;
    // Network-reachability events: desktops report none, so readers see them absent.
    bool reportsReachability() const { return false; }
    // Phones hide their status bar; nothing to hide here.
    void hideStatusBar() {}

    // Name of the device id document.
    static constexpr const char* kDeviceIdFile = ".device_id";

  private:
    Folder documents_;
    std::string nativePlatform_;
    std::string platformName_;
    std::optional<std::string> deviceId_;
    std::string appVersion_;
    std::int64_t androidVersionCode_ = 0;
    std::optional<std::string> deviceModel_;
    std::string platformVersion_;
    std::string architecture_;
    int screenW_ = 0;
    int screenH_ = 0;
    std::optional<double> screenDpi_;
};

} // namespace engine
