// The scenario-file reader: any bytes pass its check or are refused with lines that each
// name the file and a line of it; nothing is played.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/core/scenario.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = "fuzz.scn";
  std::ostringstream out;
  const app::ScenarioStatus status = app::check_scenario(fuzz::as_text(data, size), file, out);
  const std::string said = out.str();
  if (status == app::ScenarioStatus::Passed) {
    fuzz::require(said.empty(), "a scenario that passed its check printed", said);
    return 0;
  }
  fuzz::require(status == app::ScenarioStatus::Malformed, "unexpected status", said);
  fuzz::require(!said.empty() && said.back() == '\n', "a refusal without a whole line", said);
  std::size_t start = 0;
  while (start < said.size()) {
    const std::size_t end = said.find('\n', start);
    fuzz::require(said.compare(start, file.size() + 1, file + ":") == 0,
                  "a refusal line does not name the file", said.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
