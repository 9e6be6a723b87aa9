#pragma once
// Gives its mesh one of three materials, picked at random on its first frame.

#include <vector>

#include "platform/component.hpp"
#include "platform/render.hpp"

namespace engine {
template <class T>
class Fields;
}

class MaterialChanger final : public engine::Component {
 public:
  std::vector<engine::Material> AdditionalMaterials;  ///< At least 3.
  int i = 0;                                          ///< The index picked.

  void start() override;

  static void describe(engine::Fields<MaterialChanger>& f);
};
