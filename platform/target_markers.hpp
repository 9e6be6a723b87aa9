#pragma once
// The screen-space target-marker overlay: one ordered list of markers, each following
// a world target, each with a hidden flag that game code sets by list index.

#include <source_location>
#include <vector>

#include "platform/component.hpp"

namespace engine {

class TargetMarkers final : public Component {
 public:
  std::vector<GameObject*> targets;  ///< Marker n follows targets[n].
  std::vector<bool> hidden;          ///< Hidden flags, as authored; padded to targets' size.

  void awake() override;
  void on_destroy() override;

  /// Sets the hidden flag of marker `index`; throws ScriptError beyond the list.
  void set_hidden(int index, bool value,
                  std::source_location where = std::source_location::current());
  /// The hidden flag of marker `index`; throws ScriptError beyond the list.
  bool is_hidden(int index, std::source_location where = std::source_location::current()) const;
  std::size_t size() const { return targets.size(); }

  /// The overlay of the running scene; throws MissingObject when the scene has none.
  static TargetMarkers& current(std::source_location where = std::source_location::current());

 private:
  std::size_t checked(int index, const std::source_location& where) const;
  static TargetMarkers* current_;
};

}  // namespace engine
