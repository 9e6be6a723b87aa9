#include "platform/analytics.hpp"

#include <cstdio>

namespace engine {

namespace {
void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}
}  // namespace

std::string Analytics::to_json(const AnalyticsEvent& e) {
  std::string out = "{\"event\":";
  append_json_string(out, e.name);
  out += ",\"key\":";
  append_json_string(out, e.key);
  out += ",\"value\":";
  append_json_string(out, e.value);
  out += '}';
  return out;
}

IoStatus Analytics::set_file(std::string path) {
  if (!path.empty()) {
    if (IoStatus s = check_output_path(path); !s.ok()) return s;
  }
  path_ = std::move(path);
  failure_.clear();
  return IoStatus::success();
}

void Analytics::send(std::string_view name, std::string_view key, std::string_view value) {
  events_.push({std::string(name), std::string(key), std::string(value)});
  if (path_.empty() || lost()) return;
  std::string line = to_json(events_.back());
  line += '\n';
  // A file that lost an event is not a record of the run any more: said once, left as it is.
  if (IoStatus s = append_to_file(path_, line); !s.ok()) {
    failure_ = "analytics events are lost: " + s.message;
  }
}

}  // namespace engine
