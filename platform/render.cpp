/*
 * Gives renderers their materials, turns screen pixels into world points, finds the main camera
 * and switches sprites by name. Renderers with the same shared name edit one entry of the engine's
 * material library, which the first shared() call creates; drawing only looks it up.
 */
#include "platform/render.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace engine {

Material& Renderer::material(std::size_t index, std::source_location where) {
  if (index >= materials.size()) {
    throw ScriptError("material " + std::to_string(index) + " of \"" + game_object().name() +
                          "\" out of range (it has " + std::to_string(materials.size()) + ")",
                      where);
  }
  return materials[index];
}

Material& Renderer::shared(std::source_location where) {
  if (shared_material.empty()) return material(0, where);
  return engine().materials().get(shared_material, materials.empty() ? Material{} : materials.front());
}

const Material* Renderer::shown_material() const {
  // Uses find() so that drawing never creates an entry; until shared() has made one, the
  // renderer's own first material shows.
  if (!shared_material.empty()) {
    if (const Material* m = engine().materials().find(shared_material)) return m;
  }
  return materials.empty() ? nullptr : &materials.front();
}

Material& MaterialLibrary::get(const std::string& name, const Material& initial) {
  // An existing entry wins and `initial` is ignored. Map references survive rehashing, so adding
  // materials later leaves returned ones valid.
  return materials_.try_emplace(name, initial).first->second;
}

const Material* MaterialLibrary::find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : &it->second;
}

Vec3 Camera::screen_to_world(Vec3 screen) const {
  const Services& s = engine().services();
  const float w = static_cast<float>(s.screen_width > 0 ? s.screen_width : 1);
  const float h = static_cast<float>(s.screen_height > 0 ? s.screen_height : 1);
  const float half_h = orthographic ? view_size
                                    : screen.z * std::tan(field_of_view * 0.5f * 3.14159265f / 180.0f);
  // With view_size 30 and a screen 600 high, a pixel is 0.1 units, so y = 0 lies 30 units above
  // the centre.
  const float units = 2 * half_h / h;  // world units per pixel at that depth
  const GameObject& o = game_object();
  const Vec3 across = o.right() * ((screen.x - w / 2) * units);
  const Vec3 up = o.up() * ((h / 2 - screen.y) * units);
  return o.position() + o.forward() * screen.z + across + up;
}

Camera* Camera::main(Engine& engine) {
  for (GameObject* o : engine.find_with_tag("MainCamera")) {
    for (const auto& c : o->components()) {
      auto* cam = component_cast<Camera>(c.get());
      // A tagged object without a live, enabled camera is passed over and the search goes on.
      if (cam && !cam->destroyed() && cam->enabled()) return cam;
    }
  }
  return nullptr;
}

bool Sprite::set_sprite(const std::string& name) {
  // An empty collection refuses every name.
  if (std::find(collection.begin(), collection.end(), name) == collection.end()) {
    engine().log().error("sprite: no sprite \"" + name + "\" in the collection of \"" +
                         game_object().name() + "\"");
    return false;
  }
  sprite = name;
  return true;
}

}  // namespace engine
