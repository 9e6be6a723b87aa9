/*
 * Deactivates its own object at start unless the services' developer flag is set.
 */
#include "frontend/DeveloperOnly.hpp"

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"

void DeveloperOnly::start() {
  if (!engine().services().developer) game_object().set_active(false);
}
