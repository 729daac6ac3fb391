// Fuzz target: the settings file, as a mistyped or hostile one could be.
#include "fuzz_support.hpp"

using namespace plinkora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietStart();
    const SettingsResult r = parseSettings(fuzz::asText(data, size), "fuzz.json");
    if (!r) {
        // Every refusal names the file, and never echoes a value.
        if (r.error.rfind("settings file fuzz.json: ", 0) != 0) __builtin_trap();
        return 0;
    }
    (void)r.settings->secretValues();
    (void)effectivePlatform(*r.settings, "Linux");
    (void)r.settings->raw.value("FACEBOOK_SANDBOX_NAME", std::string());
    return 0;
}
