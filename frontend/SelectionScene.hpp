#pragma once
// The level selection: hides the lock overlay of every open level, slides the eight level
// buttons in, and starts a level that is open.

#include <vector>

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class SelectionScene final : public engine::Component {
 public:
  std::vector<engine::GameObject*> locked;  // lock overlays of levels 2 to 8, at n - 2
  engine::GameObject* loading = nullptr;

  static void describe(engine::Fields<SelectionScene>& f);
  engine::OperationTable operations() const override;

  void start() override;

  /// A level button: starts level `pNum` unless it is locked, and reports the choice to the
  /// ReportEvents beside it.
  void LoadNextlevel(int pNum);
  /// The back button: the previous scene, the main menu.
  void BackBtnUp();
};
