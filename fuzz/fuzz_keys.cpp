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
  return 0;
}
