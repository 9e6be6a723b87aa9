#pragma once
// A button's way to another scene by name, as a scene's own button would call the engine's
// scene loading in an editor-built game. Loads at the end of the frame.

#include <string>

#include "platform/component.hpp"

namespace engine {

class SceneLoader final : public Component {
 public:
  std::string scene;  ///< The scene's name in the build list.

  /// Requests the load of `scene`; an unknown name is one error line (the engine's).
  void LoadScene();

  OperationTable operations() const override;
};

}  // namespace engine
