#include "triggers/tagScrript.hpp"

#include <string>

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace {
constexpr const char* kShownKey = "FirstTimeTag";
std::string tag_name(int k) { return "tag" + std::to_string(k); }
}  // namespace

void tagScrript::start() {
  engine::Prefs& prefs = engine().prefs();
  if (prefs.get_int(kShownKey, 0) != 0) return;
  for (int k = 1; k <= 6; ++k) {
    engine::tween::scale_to(find(tag_name(k)), {.x = 1,
                                                .y = 1,
                                                .z = 1,
                                                .time = 1.0f,
                                                .ease = engine::Ease::Linear,
                                                .on_complete = "hidetags",
                                                .on_complete_target = &game_object()});
  }
  // Written at once, not when the tags have gone again.
  prefs.set_int(kShownKey, 1);
}

void tagScrript::update() {}

void tagScrript::hidetags() {
  // Each of the six grows calls this; the repeated shrinks of a tag are one tween.
  for (int k = 1; k <= 6; ++k) {
    engine::tween::scale_to(
        find(tag_name(k)),
        {.x = 0, .y = 0, .z = 0, .time = 1.0f, .delay = 5.0f, .ease = engine::Ease::Linear});
  }
}

engine::OperationTable tagScrript::operations() const {
  static constexpr engine::Operation ops[] = {ENGINE_OP(tagScrript, hidetags)};
  return ops;
}
