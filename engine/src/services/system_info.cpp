// System information from SDL and uname, and the device id kept in the documents folder.
#include "engine/system_info.hpp"

#include "engine/crypto.hpp"

#include <SDL.h>

#include <sys/utsname.h>

#include <ctime>

namespace engine {

namespace {

// Collects platform facts once, in the constructor, and answers later queries from those copies.
// The device id is different: the first deviceId() call reads it from the documents folder, or
// makes and stores a new one, and later calls return the cached value. The two helpers here decide
// whether stored text can be reused as an id.
bool isDeviceId(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string trimmed(std::string s) {
    // Strips the tail alone; leading blanks stay, and would make a stored id fail the check.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

SystemInfo::SystemInfo(Folder documents, std::string appVersion, std::int64_t androidVersionCode)
    : documents_(std::move(documents)), nativePlatform_(SDL_GetPlatform()), platformName_(nativePlatform_),
      appVersion_(std::move(appVersion)), androidVersionCode_(androidVersionCode) {
    struct utsname u {};
    // If the call fails, version and architecture keep their defaults.
    if (::uname(&u) == 0) {
        platformVersion_ = u.release;
        architecture_ = u.machine;
    }
    if (auto product = readFile("/sys/devices/virtual/dmi/id/product_name")) {
        std::string m = trimmed(std::move(*product));
        if (!m.empty()) deviceModel_ = std::move(m);
    }
}

// An empty name brings back the one SDL reported.
void SystemInfo::setPlatformName(std::string name) { platformName_ = name.empty() ? nativePlatform_ : std::move(name); }

const std::string& SystemInfo::deviceId() {
    if (deviceId_) return *deviceId_;
    // The id is 32 digits: a larger file is no id of ours and is not read whole.
    if (auto stored = documents_.read(kDeviceIdFile, 4096)) {
        std::string id = trimmed(std::move(*stored));
        if (isDeviceId(id)) {
            deviceId_ = std::move(id);
            return *deviceId_;
        }
    }
    // Sixteen bytes become 32 hexadecimal digits, the length isDeviceId() demands on the next
    // start.
    deviceId_ = crypto::toHex(crypto::randomBytes(16));
    documents_.write(kDeviceIdFile, *deviceId_, WriteOptions{true, true});
    return *deviceId_;
}

std::string SystemInfo::environment() const {
    // Goes by the native platform, so a name set through setPlatformName() does not change the
    // answer.
    return nativePlatform_ == "Android" || nativePlatform_ == "iOS" ? "device" : "simulator";
}

void SystemInfo::setScreen(int pixelWidth, int pixelHeight, std::optional<double> horizontalDpi) {
    screenW_ = pixelWidth;
    screenH_ = pixelHeight;
    screenDpi_ = horizontalDpi;
}

std::optional<double> SystemInfo::displayDpi() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::nullopt;
    float h = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &h, nullptr) != 0 || h <= 0) return std::nullopt;
    return static_cast<double>(h);
}

// Processor time used by the process, in seconds, not time elapsed on a wall clock.
double SystemInfo::processorClock() const { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

} // namespace engine
