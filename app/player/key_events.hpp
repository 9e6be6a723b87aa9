#pragma once
// Recorded key, text and pointer events: the text form of `--keys` and `--record`
// (docs/player.md), and their replay on the game's clock.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/player/keys.hpp"

namespace player {

class Input;

/// One recorded event: `seconds` after the start, `key` went down or up; when `text` is not
/// empty, that text was typed; or, with `pointer` set, the mouse (or a finger) went down, up
/// or moved (`move`) at `at`.
struct KeyEvent {
  double seconds = 0;
  Key key = Key::Up;
  bool down = true;
  std::string text;
  bool pointer = false;
  bool move = false;
  Point at{};
  bool erase = false;  // a Backspace in the name field
};

/// Plays recorded key events on the game's clock (seconds since its start).
class KeyReplay {
 public:
  KeyReplay() = default;
  explicit KeyReplay(std::vector<KeyEvent> events) : events_(std::move(events)) {}
  /// True when an event not yet delivered is due at `now`.
  bool due(double now) const { return next_ < events_.size() && events_[next_].seconds <= now + 1e-9; }
  /// Hands every event due at `now` to `input`.
  void deliver(double now, Input& input, const DrawList& screen);
  bool done() const { return next_ >= events_.size(); }

 private:
  std::vector<KeyEvent> events_;
  std::size_t next_ = 0;
};

/// A recorded key sequence, one event a line: `SECONDS down|up KEY`, `SECONDS text WORDS` (the
/// rest of the line is typed, single spaces kept), or `SECONDS down|up|move pointer X Y`
/// (pixels) for the mouse ('#' starts a comment). Events must be in time order.
std::optional<std::vector<KeyEvent>> parse_key_events(std::string_view text, std::string& error);
/// Reads a file of recorded key events; nullopt with `error` (naming the file) when it cannot.
std::optional<std::vector<KeyEvent>> read_key_events(const std::string& path, std::string& error);
/// The same text form, for recording.
std::string format_key_event(const KeyEvent& event);

}  // namespace player
