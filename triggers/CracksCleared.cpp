#include "triggers/CracksCleared.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/registry.hpp"

void CracksCleared::describe(engine::Fields<CracksCleared>& f) {
  f.field("cracks", &CracksCleared::cracks).field("done", &CracksCleared::done);
}

bool CracksCleared::cleared() const {
  // A broken crack is destroyed; its object stays readable until the scene unloads.
  return std::all_of(cracks.begin(), cracks.end(),
                     [](const engine::GameObject* c) { return !c || c->destroyed(); });
}

void CracksCleared::update() {
  if (shown || !cleared()) return;
  shown = true;
  engine::must(done, "done").set_active(true);
  engine().log().info("Every crack is broken");
}
