#include "triggers/characterCollider.hpp"

#include <string_view>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/rigidbody.hpp"
#include "platform/target_markers.hpp"

namespace {

using Slot = engine::GameObject* GameManager::*;

// Race: the gate past the race's finish, which ends nothing; the race is won at its finish.
enum class Kind : unsigned char { Intermediate, Final, Race };

// One checkpoint. Markers are -1 where the row has none.
struct Checkpoint {
  std::string_view collider;
  // Must equal GameManager::i_CurrentLevel for the row to apply.
  int level;
  Kind kind;
  int hideMarker;
  int showMarker;
  int counter;        // intermediate: the stage counter's new value
  Slot shows;         // intermediate: the next stage group
  Slot hides;         // the reached stage group
  const char* cart;   // final: the cart that is frozen
  bool counterFirst;  // "Collider4", "Collider41": the counter is set before the markers
  bool winFlag;       // final: sets GameController::gameover ("Collider3" does not)
  bool logOne;        // final: "1" after the flag ("Collider1", "Collider2")
  bool markerLast;    // final: the marker is hidden after the dialog call ("Collider42")
};

// Builds an intermediate row; the cart stays null and the final-only flags false, because that
// branch does not read them. The "Collider5" row, with 6, 7 and 2, hides marker 6, shows marker 7,
// sets the counter to 2 and replaces go_Level5 with go_Level51.
constexpr Checkpoint step(std::string_view name, int level, int hide, int show, int counter,
                          Slot next, Slot reached, bool counterFirst = false) {
  return {name, level, Kind::Intermediate, hide, show, counter, next, reached, nullptr,
          counterFirst, false, false, false};
}

// Builds a final row. There is no next stage, so showMarker is -1 and shows is null, and the
// handler must not use either for this kind.
constexpr Checkpoint finish(std::string_view name, int level, int hide, Slot reached,
                            const char* cart, bool winFlag = true, bool logOne = false,
                            bool markerLast = false) {
  return {name, level, Kind::Final, hide, -1, 0, nullptr, reached, cart,
          false, winFlag, logOne, markerLast};
}

using G = GameManager;
constexpr const char* kCart = "Horse Cart";
constexpr const char* kCart1 = "Horse Cart1";

constexpr Checkpoint kCheckpoints[] = {
    finish("Collider1", 1, -1, &G::go_Level1, kCart, true, true),
    finish("Collider2", 2, -1, &G::go_Level2, kCart, true, true),
    {"Collider3", 3, Kind::Race, -1, -1, 0, nullptr, &G::go_Level3, kCart1, false, false, false, false},
    step("Collider4", 4, 3, 4, 2, &G::go_Level41, &G::go_Level4, true),
    step("Collider41", 4, 4, 5, 3, &G::go_Level42, &G::go_Level41, true),
    finish("Collider42", 4, 5, &G::go_Level42, kCart, true, false, true),
    step("Collider5", 5, 6, 7, 2, &G::go_Level51, &G::go_Level5),
    step("Collider51", 5, 7, 8, 3, &G::go_Level52, &G::go_Level51),
    step("Collider52", 5, 8, 9, 4, &G::go_Level53, &G::go_Level52),
    finish("Collider53", 5, 9, &G::go_Level53, kCart1),
    step("Collider6", 6, 10, 11, 2, &G::go_Level61, &G::go_Level6),
    step("Collider61", 6, 11, 12, 3, &G::go_Level62, &G::go_Level61),
    step("Collider62", 6, 12, 13, 4, &G::go_Level63, &G::go_Level62),
    step("Collider63", 6, 13, 14, 5, &G::go_Level64, &G::go_Level63),
    step("Collider64", 6, 14, 15, 6, &G::go_Level65, &G::go_Level64),
    finish("Collider65", 6, 15, &G::go_Level65, kCart1),
    step("Collider7", 7, 16, 17, 2, &G::go_Level71, &G::go_Level7),
    step("Collider71", 7, 17, 18, 3, &G::go_Level72, &G::go_Level71),
    step("Collider72", 7, 18, 19, 4, &G::go_Level73, &G::go_Level72),
    step("Collider73", 7, 19, 20, 5, &G::go_Level74, &G::go_Level73),
    step("Collider74", 7, 20, 21, 6, &G::go_Level75, &G::go_Level74),
    step("Collider75", 7, 21, 22, 7, &G::go_Level76, &G::go_Level75),
    finish("Collider76", 7, 22, &G::go_Level76, kCart1),
    step("Collider8", 8, 23, 24, 2, &G::go_Level81, &G::go_Level8),
    step("Collider81", 8, 24, 25, 3, &G::go_Level82, &G::go_Level81),
    step("Collider82", 8, 25, 26, 4, &G::go_Level83, &G::go_Level82),
    step("Collider83", 8, 26, 27, 5, &G::go_Level84, &G::go_Level83),
    step("Collider84", 8, 27, 28, 6, &G::go_Level85, &G::go_Level84),
    step("Collider85", 8, 28, 29, 7, &G::go_Level86, &G::go_Level85),
    step("Collider86", 8, 29, 30, 8, &G::go_Level87, &G::go_Level86),
    finish("Collider87", 8, 30, &G::go_Level87, kCart1),
};

// Both keys must match exactly: "Collider5" entered while level 6 is current gives null. The
// pointer refers to the static table, so it stays valid.
const Checkpoint* rowFor(std::string_view collider, int level) {
  for (const Checkpoint& row : kCheckpoints) {
    if (row.collider == collider && row.level == level) return &row;
  }
  return nullptr;
}

void setMarker(int index, bool hidden) {
  engine::TargetMarkers::current().set_hidden(index, hidden);
}

// The stage groups are reached through the catalogue, not by name, so a hidden one can be
// shown again.
engine::GameObject& group(Slot slot) {
  return engine::must(GameManager::Instance().*slot, "stage group");
}

}  // namespace

void characterCollider::describe(engine::Fields<characterCollider>&) {}

void characterCollider::on_trigger_enter(engine::Collider& other) {
  GameManager& gm = GameManager::Instance();
  engine::Log& log = engine().log();
  const engine::GameObject& entered = other.game_object();
  log.info("BEFORE CONDITIOn", entered.name());
  gm.b_IsDialogOpened = false;
  if (!entered.compare_tag("MissionCollider")) return;
  log.info("Arrowhandler is false>>");
  const Checkpoint* row = rowFor(entered.name(), gm.i_CurrentLevel);
  if (!row || row->kind == Kind::Race) return;

  if (row->kind == Kind::Intermediate) {
    if (row->counterFirst) gm.i = row->counter;
    setMarker(row->hideMarker, true);
    setMarker(row->showMarker, false);
    if (!row->counterFirst) gm.i = row->counter;
    group(row->shows).set_active(true);
    group(row->hides).set_active(false);
    return;
  }

  // A level that has already failed (or been won) is not won by its last checkpoint.
  if (GameController::levelEnded(*this)) return;
  if (row->winFlag) GameController::gameover = true;
  if (row->logOne) log.info("1");
  if (row->hideMarker >= 0 && !row->markerLast) setMarker(row->hideMarker, true);
  find(row->cart).require<engine::Rigidbody>().is_kinematic = true;
  find("GamePlay").require<GameController>().ShowLevelCompleteDialog();
  if (row->hideMarker >= 0 && row->markerLast) setMarker(row->hideMarker, true);
  group(row->hides).set_active(false);
}
