/*
 * Forwards trigger entries to raceCourse::enter with this rival's course names, the shared counter
 * and this component's own three flags, which the call can change.
 */
#include "triggers/game1.hpp"

#include "platform/registry.hpp"
#include "triggers/raceCourse.hpp"

int game1::i = 0;

namespace {
constexpr raceCourse::Course kCourse{"b", "bb", {"colider1", "colider2", "colider3"}};
}  // namespace

void game1::describe(engine::Fields<game1>& f) {
  f.field("check", &game1::check).field("check1", &game1::check1).field("check2", &game1::check2);
}

void game1::on_trigger_enter(engine::Collider& other) {
  raceCourse::enter(*this, other, kCourse, i, {&check, &check1, &check2});
}
