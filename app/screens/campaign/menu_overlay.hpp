// The menu panel (`script/overlay/menu_overlay`): a plate under the top bar with five rows,
// each leading to one screen of the campaign, and two ways to close it: the invisible button
// over the bar's menu button (on release) and the strip below the plate (at touch-down).
// The plate and the strip take every touch that lands on them, so nothing beneath reacts.
#pragma once

#include "app/ui/app_scene.hpp"

#include <array>
#include <string>

namespace plinkora {

struct MenuRow {
    const char* id;
    const char* caption;
    const char* icon;
    const char* event;
    const char* scene;
};
extern const std::array<MenuRow, 5> kMenuRows;

class MenuOverlay : public AppScene {
  public:
    explicit MenuOverlay(App& app) : AppScene(app, RecordsScene::never) {}

    // What a row's release does: the panel goes at once, the row's event is sent, and its
    // screen is entered, unless that screen is the one already shown.
    void pickRow(const MenuRow& row);
    // Closes the panel with its fade; nothing once it is not the overlay up.
    void close();

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    bool isUp() const;
    engine::ListenerId stripListener_;
};

} // namespace plinkora
