// The desktop's purchase tracking: a log line in place of the platform call.
#include "engine/platform/native_functions.hpp"

#include "engine/log.hpp"

#include <sstream>

namespace engine {

void DesktopNativeFunction::trackPurchase(const std::string& name, double price) {
    std::ostringstream line;
    line << "[nativeFunction] trackPurchase " << name << " " << price;
    logLine(line.str());
}

} // namespace engine
