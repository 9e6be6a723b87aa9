/*
 * Draws an index on the first frame, checks it against the material list and puts that material
 * into slot 0 of the renderer on the same object. The check comes first, so a list that is too
 * short throws and leaves the mesh untouched.
 */
#include "frontend/MaterialChanger.hpp"

#include <string>

#include "platform/engine.hpp"
#include "platform/registry.hpp"

void MaterialChanger::describe(engine::Fields<MaterialChanger>& f) {
  f.field("AdditionalMaterials", &MaterialChanger::AdditionalMaterials)
      .field("i", &MaterialChanger::i);
}

void MaterialChanger::start() {
  i = engine().random().range(0, 3);
  engine().log().info("Value of i = " + std::to_string(i));
  if (static_cast<std::size_t>(i) >= AdditionalMaterials.size()) {
    throw engine::ScriptError("AdditionalMaterials has " +
                              std::to_string(AdditionalMaterials.size()) + " entries, no entry " +
                              std::to_string(i));
  }
  engine::Renderer& mesh = game_object().require<engine::Renderer>();
  // The renderer's own material from now on, as a material set on a renderer is.
  mesh.shared_material.clear();
  // Slot 0 has to exist before the assignment below; further slots keep their materials.
  if (mesh.materials.empty()) mesh.materials.emplace_back();
  mesh.materials[0] = AdditionalMaterials[static_cast<std::size_t>(i)];
}
