// Wires the side screens of the menu panel into the scene registry: instructions, prize
// list, about and sound settings.
#pragma once

namespace plinkora {

class App;

void registerMenuScreens(App& app);

} // namespace plinkora
