#include "platform/render.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace engine {

Material& Renderer::material(std::size_t index, std::source_location where) {
  if (index >= materials.size()) {
    throw ScriptError("material " + std::to_string(index) + " of \"" + game_object().name() +
                          "\" out of range (it has " + std::to_string(materials.size()) + ")",
                      where);
  }
  return materials[index];
}

bool Sprite::set_sprite(const std::string& name) {
  if (std::find(collection.begin(), collection.end(), name) == collection.end()) {
    engine().log().error("sprite: no sprite \"" + name + "\" in the collection of \"" +
                         game_object().name() + "\"");
    return false;
  }
  sprite = name;
  return true;
}

}  // namespace engine
