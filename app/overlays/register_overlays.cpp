// Wires the overlays into the scene registry.
#include "app/overlays/register_overlays.hpp"

#include "app/core/app.hpp"

namespace plinkora {

void registerOverlays(App& app) { (void)app; }

} // namespace plinkora
