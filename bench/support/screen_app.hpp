// The App as the screen benches drive it: headless at the given size, the built resources,
// a fake platform, scripted replies, the defaults the startup loader applies and every
// scene registered.
#pragma once

#include "app/core/app.hpp"
#include "app/core/settings.hpp"
#include "app/core/shared_state.hpp"
#include "app/screens/register_scenes.hpp"

#include "engine/scripted_transport.hpp"

#include <filesystem>
#include <memory>

namespace plkbench {

inline std::unique_ptr<plinkora::App> screenApp(int w, int h, const std::filesystem::path& documents,
                                                std::unique_ptr<engine::ScriptedTransport> transport) {
    const std::filesystem::path resources = PLK_RESOURCE_DIR;
    plinkora::AppOptions o;
    o.engine.headless = true;
    o.engine.screenW = w;
    o.engine.screenH = h;
    o.engine.documentsDir = documents;
    o.engine.resourceDir = resources;
    o.fakePlatform = true;
    o.transport = std::move(transport);
    const plinkora::SettingsResult settings = plinkora::loadSettingsFile(resources / "settings.json");
    auto app = std::make_unique<plinkora::App>(settings.settings.value_or(plinkora::Settings{}), std::move(o));
    plinkora::SharedState& s = app->state();
    plinkora::applyAppDataDefaults(s, app->settings(), app->platformName(), app->engine().viewWidth());
    plinkora::applyJsonDataDefaults(s);
    plinkora::applyUserDataDefaults(s, "bench");
    plinkora::registerScenes(*app);
    return app;
}

} // namespace plkbench
