// The recorded-keys reader (farmcart-play --keys): any bytes are events in time order or one
// refusal line naming the line; what is read prints back to events that read the same.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/player/input.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto events = player::parse_key_events(fuzz::as_text(data, size), error);
  if (!events) {
    fuzz::require_one_line(error, "keys refusal");
    fuzz::require(error.rfind("line ", 0) == 0, "keys refusal does not name the line", error);
    return 0;
  }
  for (std::size_t i = 1; i < events->size(); ++i) {
    fuzz::require((*events)[i - 1].seconds <= (*events)[i].seconds, "events out of order", "");
  }
  for (const player::KeyEvent& e : *events) {
    const std::string line = player::format_key_event(e);
    std::string again_error;
    auto again = player::parse_key_events(line, again_error);
    fuzz::require(again && again->size() == 1, "a printed event does not read back", line + ": " + again_error);
    const player::KeyEvent& r = again->front();
    fuzz::require(r.text == e.text && r.erase == e.erase && r.pointer == e.pointer && r.move == e.move &&
                      (e.pointer || !e.text.empty() || e.erase || (r.key == e.key && r.down == e.down)),
                  "a printed event reads back otherwise", line);
  }
  return 0;
}
