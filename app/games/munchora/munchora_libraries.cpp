// The munchora libraries wired to the App's services and to the round's entry points.
#include "app/games/munchora/munchora_libraries.hpp"

#include "app/core/app.hpp"

namespace plinkora::munchora {

MunchoraLibraries::MunchoraLibraries(App& app)
    : score(app.engine()), texts(app.engine()),
      clock({app.engine(), app.audio(), app.sounds(), app.state(), [&app] { app.munchoraEntryPoints().endTime(); }}),
      board({app.engine(), app.state(), score, [&app](const engine::TouchEvent& ev) {
                 app.munchoraEntryPoints().onObjectTouch(ev);
                 return true; // a board object's touch never reaches the background
             }}) {}

MunchoraLibraries& munchoraLibraries(App& app) { return app.appWide<MunchoraLibraries>(); }

} // namespace plinkora::munchora
