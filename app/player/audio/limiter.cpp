#include "app/player/audio/limiter.hpp"

#include <algorithm>
#include <cmath>

#include "app/player/audio/synth.hpp"

namespace player::audio {

namespace {
// The gain falls to what a peak needs over the look-ahead, so it is in place when the peak
// comes out, and recovers over about a tenth of a second.
const float kAttack = 1.0f - std::exp(-4.0f / static_cast<float>(Limiter::kLookAhead));
const float kRelease = 1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(kRate)));

float needed(float sample) {
  const float a = std::fabs(sample);
  return a > Limiter::kCeiling ? Limiter::kCeiling / a : 1.0f;
}
}  // namespace

void Limiter::process(std::span<float> samples) {
  for (float& s : samples) {
    const float in = std::isfinite(s) ? s : 0.0f;
    const float out = delay_[at_];
    const float out_need = need_[at_];
    if (out_need < 1.0f) --over_;
    delay_[at_] = in;
    need_[at_] = needed(in);
    if (need_[at_] < 1.0f) ++over_;
    at_ = (at_ + 1) % kLookAhead;

    float target = 1.0f;
    if (over_ > 0) target = std::min(*std::min_element(need_.begin(), need_.end()), out_need);
    gain_ += (target - gain_) * (target < gain_ ? kAttack : kRelease);
    // Whatever the envelope did, the sample let out stays under the ceiling.
    s = out * std::min(gain_, out_need);
  }
}

}  // namespace player::audio
