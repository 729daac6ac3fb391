// The app-wide services the entry screens use besides the App's own: the native UI
// (alerts, the activity indicator, text fields, the browser and mail links) and the
// Facebook link. Whoever builds the App owns them and hands them to registerEntryScreens.
#pragma once

namespace engine {
class SystemUi;
}

namespace plinkora {

class FacebookLink;

struct ScreenServices {
    engine::SystemUi& ui;
    FacebookLink& facebook;
};

} // namespace plinkora
