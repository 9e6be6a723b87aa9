// The ads group: commands that script the ads SDK's outcomes and the player's part in a
// shown ad, and the probe "ads" that reads what the SDK was asked and did.
#include <string>

#include "app/core/scenario_support.hpp"
#include "platform/ads.hpp"
#include "platform/services.hpp"

namespace app::scenario {
namespace {

using engine::ads::AdFormat;

// The dereference relies on choice letting through just these three words and on parse_format
// knowing each of them; a new word needs both.
AdFormat format_arg(Step& s) {
  std::string name =
      s.choice("banner, interstitial or rewarded", {"banner", "interstitial", "rewarded"});
  return *engine::ads::parse_format(name);
}

bool on_off(Step& s) { return s.choice("on or off", {"on", "off"}) == "on"; }

// Call this after the checking() return: in the syntax pass of run_scenario and check_scenario the
// run has no engine yet. That is why each command here reads its arguments and calls end() before
// it touches the SDK.
engine::ads::AdsSdk& sdk(Step& s) { return s.engine().services().ads; }

void cmd_ads_fill(Step& s) {
  AdFormat f = format_arg(s);
  s.end();
  if (s.checking()) return;
  sdk(s).script(f).fill = true;
}

// The message is stored each time, so a bare "ads fail banner" puts "No fill" back after an
// earlier custom text.
void cmd_ads_fail(Step& s) {
  AdFormat f = format_arg(s);
  std::string message = s.at_end() ? "No fill" : s.name("the SDK's message");
  s.end();
  if (s.checking()) return;
  sdk(s).script(f).fill = false;
  sdk(s).script(f).fail_message = message;
}

void cmd_ads_loadtime(Step& s) {
  AdFormat f = format_arg(s);
  // Kept when the word never is accepted; otherwise a number from 0 to kMaxSeconds, both included,
  // replaces it.
  double seconds = engine::ads::AdsScript::kNever;
  if (!s.accept("never")) {
    seconds = s.number("real seconds or never");
    if (seconds < 0 || seconds > kMaxSeconds)
      s.malformed("ads loadtime: seconds must be 0 or more");
  }
  s.end();
  if (s.checking()) return;
  sdk(s).script(f).load_seconds = seconds;
}

// Takes no format, since it changes the rewarded script. The message is written for off as well,
// so "ads showfail off" also restores the default text.
void cmd_ads_showfail(Step& s) {
  bool on = on_off(s);
  std::string message = s.at_end() ? "Ad failed to show" : s.name("the SDK's message");
  s.end();
  if (s.checking()) return;
  auto& script = sdk(s).script(AdFormat::Rewarded);
  script.show_fails = on;
  script.show_fail_message = message;
}

void cmd_ads_video(Step& s) {
  double seconds = s.number("real seconds");
  s.end();
  if (seconds < 0 || seconds > kMaxSeconds) s.malformed("ads video: seconds must be 0 or more");
  if (s.checking()) return;
  sdk(s).script(AdFormat::Rewarded).video_seconds = seconds;
}

void cmd_ads_close(Step& s) {
  AdFormat f = format_arg(s);
  s.end();
  // Comes before the checking() return, so closing a banner is refused as malformed before the
  // game starts. Whether an ad is showing is known only during play, so that case ends the run as
  // failed instead.
  if (f == AdFormat::Banner) s.malformed("ads close: a banner is not closed by the player");
  if (s.checking()) return;
  if (!sdk(s).close(f)) s.fail("no " + std::string(engine::ads::format_name(f)) + " ad is showing");
}

void cmd_ads_earn(Step& s) {
  s.end();
  if (s.checking()) return;
  if (!sdk(s).finish_video()) s.fail("no rewarded ad is showing");
}

void cmd_ads_delay(Step& s) {
  double seconds = s.number("real seconds");
  s.end();
  if (seconds < 0 || seconds > kMaxSeconds) s.malformed("ads delay: seconds must be 0 or more");
  if (s.checking()) return;
  // Set on the SDK itself, as deliver_twice and reward_after_close are, not in one format's
  // script.
  sdk(s).callback_delay = seconds;
}

void cmd_ads_twice(Step& s) {
  bool on = on_off(s);
  s.end();
  if (s.checking()) return;
  sdk(s).deliver_twice = on;
}

void cmd_ads_rewardlate(Step& s) {
  bool on = on_off(s);
  s.end();
  if (s.checking()) return;
  sdk(s).reward_after_close = on;
}

// The false in each row says the command runs no frames, so dispatch does not mark the game as
// started on its account.
constexpr Command kCommands[] = {
    {"ads fill", &cmd_ads_fill, "banner|interstitial|rewarded", false},
    {"ads fail", &cmd_ads_fail, "banner|interstitial|rewarded [\"MESSAGE\"]", false},
    {"ads loadtime", &cmd_ads_loadtime, "banner|interstitial|rewarded SECONDS|never", false},
    {"ads showfail", &cmd_ads_showfail, "on|off [\"MESSAGE\"]", false},
    {"ads video", &cmd_ads_video, "SECONDS", false},
    {"ads close", &cmd_ads_close, "interstitial|rewarded", false},
    {"ads earn", &cmd_ads_earn, "", false},
    {"ads delay", &cmd_ads_delay, "SECONDS", false},
    {"ads twice", &cmd_ads_twice, "on|off", false},
    {"ads rewardlate", &cmd_ads_rewardlate, "on|off", false},
};

// ---- the probe -----------------------------------------------------------------------------

std::string request_text(const engine::ads::AdRequest& r) {
  // Keywords a and b with the extra k=1 give "keywords: a b; extras: k=1"; a request with neither
  // gives "keywords:; extras: none".
  std::string out = "keywords:";
  for (const auto& k : r.keywords) out += " " + k;
  out += "; extras:";
  if (r.extras.empty()) out += " none";
  for (const auto& [k, v] : r.extras) out += " " + k + "=" + v;
  return out;
}

// In the syntax pass each branch still consumes its arguments, then returns the kind of value
// alone, as there is no engine to ask.
Value read_ads(Step& s) {
  std::string what =
      s.choice("requests, request, count, shown, showing, banner, partner or inits",
               {"requests", "request", "count", "shown", "showing", "banner", "partner", "inits"});
  if (what == "requests" || what == "inits") {
    if (s.checking()) return kind_only(Value::Kind::Number);
    const auto& ads = sdk(s);
    if (what == "inits") return number_value("ads inits", ads.initialize_calls(), true);
    return number_value("ads requests", static_cast<double>(ads.request_history().total()), true);
  }
  if (what == "request") {
    // The Nth request built (from 1), or the last.
    long long index = 0;
    // 0 stands for last; typed numbers start at 1, so they can't be taken for it.
    if (!s.accept("last")) index = s.whole("a request number (from 1) or last", 1, 1'000'000'000);
    if (s.checking()) return kind_only(Value::Kind::Text);
    const auto& requests = sdk(s).request_history();
    if (requests.empty()) s.fail("no ad request has been built");
    // Numbers count from the first request built, not from the oldest kept. With 12 built and 4
    // dropped, last means 12, 13 fails as not built, and 3 passes the next test but is no longer
    // kept.
    const std::uint64_t n = index == 0 ? requests.total() : static_cast<std::uint64_t>(index);
    if (n > requests.total()) {
      s.fail("only " + std::to_string(requests.total()) + " ad requests have been built");
    }
    const engine::ads::AdRequest* r = requests.numbered(n);
    if (!r) s.fail("ad request " + std::to_string(n) + " is no longer kept (the first " + std::to_string(requests.dropped()) + " are not)");
    return text_value("ads request " + (index == 0 ? std::string("last") : std::to_string(index)),
                      request_text(*r));
  }
  if (what == "count") {
    AdFormat f = format_arg(s);
    std::string event = s.choice(
        "load, loaded, failed, shown, closed, reward, destroyed or showfailed",
        {"load", "loaded", "failed", "shown", "closed", "reward", "destroyed", "showfailed"});
    std::string unit;
    const Token* t = s.peek();
    // Taken when the next token is quoted text; anything else, such as an assertion's operator, is
    // left for the caller.
    if (t && t->kind == Token::Kind::Text) unit = s.name("an ad unit identifier");
    if (s.checking()) return kind_only(Value::Kind::Number);
    // A scenario writes one word, but the SDK is asked for "show failed" with a space. The label
    // keeps the word as typed.
    std::string record = event == "showfailed" ? "show failed" : event;
    std::string label = "ads count " + std::string(engine::ads::format_name(f)) + " " + event +
                        (unit.empty() ? "" : " " + quoted(unit));
    return number_value(label, sdk(s).count(f, record, unit), true);
  }
  if (what == "shown" || what == "showing") {
    AdFormat f = format_arg(s);
    if (s.checking()) return kind_only(Value::Kind::Text);
    std::string label = "ads " + what + " " + std::string(engine::ads::format_name(f));
    if (what == "shown") return text_value(label, sdk(s).last_shown(f));
    const engine::ads::Ad* ad = sdk(s).showing(f);
    return text_value(label, ad ? ad->unit_id() : "");
  }
  if (what == "banner") {
    if (s.checking()) return kind_only(Value::Kind::Flag);
    return flag_value("ads banner visible", sdk(s).visible_banner() != nullptr);
  }
  // The partner network's consent flag: "true", "false", or "unset" when never passed.
  if (s.checking()) return kind_only(Value::Kind::Text);
  // Tests first whether a flag was passed at all, then its value, so an explicit false reads
  // "false" and not "unset".
  auto consent = sdk(s).partner_consent();
  return text_value("ads partner", consent ? (*consent ? "true" : "false") : "unset");
}

constexpr Probe kProbes[] = {
    {"ads", &read_ads,
     "requests|request N|last|count FORMAT EVENT [\"UNIT\"]|shown FORMAT|showing FORMAT|banner|"
     "partner|inits",
     "OP VALUE"},
};

}  // namespace

// The span views an array with static storage, so it stays valid after the return; all_commands
// copies the rows into its own list.
std::span<const Command> ads_commands() { return kCommands; }
std::span<const Probe> ads_probes() { return kProbes; }

}  // namespace app::scenario
