#include "triggers/game2.hpp"

#include "platform/registry.hpp"
#include "triggers/raceCourse.hpp"

int game2::i = 0;

namespace {
// The first volume's name ends in a space; without it the volume is not this course's.
constexpr raceCourse::Course kCourse{"a", "aa", {"colider11 ", "colider22", "colider33"}};
}  // namespace

void game2::describe(engine::Fields<game2>& f) {
  f.field("check", &game2::check).field("check1", &game2::check1).field("check2", &game2::check2);
}

void game2::on_trigger_enter(engine::Collider& other) {
  raceCourse::enter(*this, other, kCourse, i, {&check, &check1, &check2});
}
