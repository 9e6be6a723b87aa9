#pragma once
// Shows or hides its own object when a button calls it, as a scene's own button would switch
// an object on or off in an editor-built game (panels opened and closed by the scene itself).

#include "platform/component.hpp"

namespace engine {

class ObjectSwitch final : public Component {
 public:
  void Show();
  void Hide();

  OperationTable operations() const override;
};

}  // namespace engine
