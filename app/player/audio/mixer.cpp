#include "app/player/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/map.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"

namespace player::audio {

float gain_of_level(float level) {
  if (!(level > kLevelOff)) return 0.0f;  // NaN too
  const float fraction = std::min(1.0f, (level - kLevelOff) / (kLevelFull - kLevelOff));
  return fraction * fraction;
}

Mixer::Mixer() : hoof_(hoof_beat()), wheel_(wheel_rumble()) { voices_.reserve(64); }

const Clip& Mixer::clip_for(const std::string& name, double length, engine::Log& log) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (!has_recipe(name)) log.warning("audio: no sound for the clip " + engine::field_io::quoted(name));
  return clips_.emplace(name, synthesise(name, length)).first->second;
}

std::size_t Mixer::voices_heard() const {
  return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) {
    return v.heard && !v.ended && v.gain > 0;
  }));
}

void Mixer::update(engine::Engine& engine, const engine::GameObject* cart, float seconds) {
  engine::Scene* scenes[] = {&engine.active_scene_object(), &engine.persistent_scene()};
  const engine::AudioMixer* levels = nullptr;
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      if (owned->destroyed()) continue;
      if (auto* mixer = owned->get_component<engine::AudioMixer>()) levels = mixer;
    }
  }
  // A group the mixer does not expose (or no mixer at all) plays at full level.
  const auto group_gain = [&](std::string_view group) {
    return gain_of_level(levels ? levels->get_float(group).value_or(kLevelFull) : kLevelFull);
  };
  const float sound = group_gain("BG_Sound");

  for (Voice& v : voices_) v.seen = false;
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const engine::GameObject& o = *owned;
      if (o.destroyed()) continue;
      for (const auto& c : o.components()) {
        const auto* s = engine::component_cast<const engine::AudioSource>(c.get());
        if (!s || s->destroyed() || s->state() == engine::PlayState::Stopped || s->clip.empty())
          continue;
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
          return v.source == s && v.object_id == o.id();
        });
        const Clip& clip = clip_for(s->clip, static_cast<double>(s->length), engine.log());
        const auto from_source = [&] {
          const auto n = static_cast<std::size_t>(s->position() * kRate);
          return s->loop && !clip.samples.empty() ? n % clip.samples.size() : n;
        };
        bool started = false;
        if (it == voices_.end()) {
          voices_.push_back(
              {s, o.id(), s->plays(), &clip, from_source(), 0, 0, s->loop, false, false, true});
          it = voices_.end() - 1;
          started = true;
        }
        Voice& v = *it;
        v.seen = true;
        const bool heard = s->audible();
        if (v.plays != s->plays() || (heard && !v.heard)) {
          // Started again, or heard again after a pause: from where the source is now. A
          // sound just started keeps its attack; one resumed in the middle fades in so it
          // does not click.
          started = started || v.plays != s->plays();
          if (v.plays != s->plays()) v.ended = false;
          v.plays = s->plays();
          v.cursor = from_source();
          v.applied = 0;
        }
        v.heard = heard;
        v.loop = s->loop;
        v.gain = s->effective_volume() * group_gain(s->mixer_group);
        if (started) v.applied = v.gain;
      }
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.seen; });

  // Cues the scene asks of the player: a watched object that shrank (a hit on the health bar).
  for (Watch& w : watches_) w.seen = false;
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      if (owned->destroyed() || !owned->active_in_hierarchy()) continue;
      const auto* rule = owned->get_component<engine::CueOnShrink>();
      if (!rule || !rule->enabled() || !rule->object || rule->object->destroyed()) continue;
      const float x = rule->object->local_scale().x;
      auto it = std::find_if(watches_.begin(), watches_.end(),
                             [&](const Watch& w) { return w.rule == rule; });
      if (it == watches_.end()) {
        watches_.push_back({rule, x, x, 0, true});
        continue;
      }
      Watch& w = *it;
      w.seen = true;
      w.still = x == w.last_x ? w.still + 1 : 0;
      w.last_x = x;
      // One cue a shrink, even when it is tweened over several frames; a bar that grows or
      // stands still for a moment is the new reference.
      if ((x > w.reference && w.reference > -1e8f) || w.still >= 10) w.reference = x;
      if (x < w.reference - 0.02f) {
        if (shots_.size() < 8) shots_.push_back({&clip_for(rule->clip, 0, engine.log()), 0});
        w.reference = -1e9f;  // until it settles
      }
    }
  }
  std::erase_if(watches_, [](const Watch& w) { return !w.seen; });

  // The cart: hoof beats and rumble with its speed, at the sounds' level.
  const engine::AudioListener& listener = engine.services().listener;
  float speed = 0;
  if (cart && !cart->destroyed() && seconds > 0) {
    const engine::Vec3 now = cart->position();
    if (cart->id() == cart_id_) {
      const engine::Vec3 d{now.x - cart_last_.x, 0, now.z - cart_last_.z};
      speed = d.length() / seconds;
    }
    cart_last_ = now;
    cart_id_ = cart->id();
  } else if (!cart) {
    cart_id_ = 0;
  }
  cart_speed_ += (std::min(speed, 8.0f) - cart_speed_) * 0.2f;  // smoothed over a few frames
  drive_gain_ = listener.paused() ? 0.0f : listener.volume() * sound;
  shot_gain_ = drive_gain_;
}

void Mixer::render(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  for (Voice& v : voices_) {
    if (!v.heard || v.ended || v.clip->samples.empty() || (v.gain <= 0 && v.applied <= 0)) {
      v.applied = v.gain;
      continue;
    }
    const std::vector<float>& s = v.clip->samples;
    // From the gain the last block ended on to the one asked now, over this block.
    const float step = (v.gain - v.applied) / static_cast<float>(std::max<std::size_t>(out.size(), 1));
    float gain = v.applied;
    for (float& o : out) {
      if (v.cursor >= s.size()) {
        if (!v.loop) {
          v.ended = true;  // a cue is heard once
          break;
        }
        v.cursor = 0;
      }
      gain += step;
      o += s[v.cursor++] * gain;
    }
    v.applied = v.gain;
  }
  if (cart_speed_ > 0.15f && drive_gain_ > 0) {
    // Four beats a stride; a stride every 1.6 m.
    const double interval = std::clamp(0.4 / static_cast<double>(cart_speed_), 0.12, 0.6);
    const float level = drive_gain_ * std::min(1.0f, cart_speed_ / 1.5f);
    for (float& o : out) {
      hoof_clock_ += 1.0 / kRate;
      if (hoof_clock_ >= interval) {
        hoof_clock_ = 0;
        hoof_cursor_ = 0;
        hoof_left_ = !hoof_left_;
      }
      if (hoof_cursor_ < hoof_.samples.size())
        o += hoof_.samples[hoof_cursor_++] * level * (hoof_left_ ? 0.8f : 1.0f);
      o += wheel_.samples[wheel_cursor_] * level * 0.5f;
      wheel_cursor_ = (wheel_cursor_ + 1) % wheel_.samples.size();
    }
  }
  for (OneShot& s : shots_) {
    for (float& o : out) {
      if (s.cursor >= s.clip->samples.size()) break;
      o += s.clip->samples[s.cursor++] * shot_gain_;
    }
  }
  std::erase_if(shots_, [](const OneShot& s) { return s.cursor >= s.clip->samples.size(); });
  limiter_.process(out);
}

}  // namespace player::audio
