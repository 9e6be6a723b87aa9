/*
 * Keeps a hidden flag beside each marker target, and a static pointer to the overlay in use, which
 * awake sets and on_destroy clears. Setting and reading a flag both go through checked, which
 * tests the index against targets and reports the caller's source location.
 */
#include "platform/target_markers.hpp"

#include <string>

#include "platform/game_object.hpp"

namespace engine {

TargetMarkers* TargetMarkers::current_ = nullptr;

void TargetMarkers::awake() {
  hidden.resize(targets.size(), false);
  current_ = this;
}

void TargetMarkers::on_destroy() {
  // A later overlay may have taken over in awake; destroying the older one must not unset it.
  if (current_ == this) current_ = nullptr;
}

std::size_t TargetMarkers::checked(int index, const std::source_location& where) const {
  if (index < 0 || static_cast<std::size_t>(index) >= targets.size()) {
    throw ScriptError("target marker " + std::to_string(index) + " out of range (" +
                          std::to_string(targets.size()) + " markers)",
                      where);
  }
  return static_cast<std::size_t>(index);
}

void TargetMarkers::set_hidden(int index, bool value, std::source_location where) {
  std::size_t i = checked(index, where);
  // targets may have grown since awake, so the flags are padded before the write.
  if (hidden.size() < targets.size()) hidden.resize(targets.size(), false);
  hidden[i] = value;
}

bool TargetMarkers::is_hidden(int index, std::source_location where) const {
  std::size_t i = checked(index, where);
  // A marker without a flag yet counts as visible.
  return i < hidden.size() && hidden[i];
}

TargetMarkers& TargetMarkers::current(std::source_location where) {
  if (!current_ || current_->destroyed()) {
    throw MissingObject("no target-marker overlay in the scene", where);
  }
  return *current_;
}

}  // namespace engine
