/*
 * Passes the scene's name on to the engine and lists LoadScene as a callable operation.
 */
#include "platform/scene_loader.hpp"

#include "platform/engine.hpp"

namespace engine {

void SceneLoader::LoadScene() { engine().load_scene(scene); }

OperationTable SceneLoader::operations() const {
  static constexpr Operation ops[] = {ENGINE_OP(SceneLoader, LoadScene)};
  return ops;
}

}  // namespace engine
