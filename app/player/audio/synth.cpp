#include "app/player/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace player::audio {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Pluck };

// A small deterministic noise source, so every run sounds the same.
struct Noise {
  // Must not be zero: the shifts and xors below would then give zero for ever.
  std::uint32_t state = 0x9E3779B9u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state to -1 to 1; a state of 2147483648 gives 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// Twelve semitones double the pitch: 12 gives 880 Hz, -12 gives 220 Hz.
double note_hz(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

std::size_t at(double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * kRate); }

// Only ever lengthens the clip, with silence, so parts already laid down are kept.
void ensure(Clip& c, double seconds) {
  if (c.samples.size() < at(seconds)) c.samples.resize(at(seconds), 0.0f);
}

// Adds a note with a quick attack and an exponential decay.
void note(Clip& c, double start, double length, double hz, float amp, Wave wave,
          double decay = 4.0) {
  ensure(c, start + length);
  const std::size_t first = at(start), n = at(length);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The position within the current cycle, 0 to 1, taken afresh from the time so rounding errors
    // don't build up over a long note.
    const double phase = std::fmod(t * hz, 1.0);
    double v = 0;
    switch (wave) {
      case Wave::Sine:
        v = std::sin(2 * kPi * phase);
        break;
      case Wave::Square:
        v = phase < 0.5 ? 0.6 : -0.6;
        break;
      case Wave::Triangle:
        // Runs from 1 at phase 0 down to -1 at 0.5 and back. It starts at its peak, so the attack
        // ramp is what keeps the note from clicking.
        v = 4 * std::fabs(phase - 0.5) - 1;
        break;
      case Wave::Pluck:
        // The second and third harmonics brighten the tone. The sum can pass 1, which the final
        // scaling evens out.
        v = std::sin(2 * kPi * phase) + 0.4 * std::sin(4 * kPi * phase) +
            0.2 * std::sin(6 * kPi * phase);
        break;
    }
    // The note rises over 5 ms and fades over its last 10 ms, so neither end jumps. With a decay
    // of 4 it is down to about 14% after half a second.
    const double attack = std::min(1.0, t / 0.005);
    const double release = std::min(1.0, (length - t) / 0.01);
    c.samples[first + i] +=
        static_cast<float>(v * static_cast<double>(amp) * attack * release * std::exp(-decay * t));
  }
}

// Each burst starts a fresh Noise, so all bursts share one sequence and differ by their settings.
// A smooth near 1 is a bright hiss, a small one a dull rumble; a decay of 0 holds the level
// steady.
void noise_burst(Clip& c, double start, double length, float amp, double decay, double smooth) {
  ensure(c, start + length);
  Noise noise;
  float low = 0;
  const std::size_t first = at(start), n = at(length);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    low += static_cast<float>(smooth) * (noise.next() - low);  // one-pole low-pass
    c.samples[first + i] +=
        static_cast<float>(static_cast<double>(low * amp) * std::exp(-decay * t));
  }
}

// A tune: (semitones from A4, beats) pairs; a rest is a pitch below -90.
struct Step {
  int pitch;
  double beats;
};

double melody(Clip& c, double start, double beat, std::initializer_list<Step> steps, float amp,
              Wave wave, double decay) {
  double t = start;
  for (const Step& s : steps) {
    // A note sounds for 95% of its slot, which parts repeated pitches: two beats of 0.3 s sound
    // for 0.57 s and the next starts at 0.6 s. A pitch of exactly -90 is a rest too.
    if (s.pitch > -90) note(c, t, s.beats * beat * 0.95, note_hz(s.pitch), amp, wave, decay);
    t += s.beats * beat;
  }
  // The time after the last step, rests included, so a caller can carry on from there.
  return t;
}

void normalise(Clip& c, float peak) {
  float top = 0;
  for (float s : c.samples) top = std::max(top, std::fabs(s));
  // A silent clip has no peak to scale by and is left as it is.
  if (top <= 0) return;
  const float k = peak / top;
  for (float& s : c.samples) s *= k;
}

// Repeats the clip's pattern until `length` seconds.
void repeat_to(Clip& c, double length) {
  const std::size_t pattern = c.samples.size();
  if (pattern == 0 || length <= 0) return;
  // Capped at three minutes and never shorter than one pattern. A 9.6 s pattern asked for 20 s
  // gives two full passes and 0.8 s of a third.
  const std::size_t want = std::min(at(length), at(180));
  c.samples.resize(std::max(want, pattern));
  for (std::size_t i = pattern; i < c.samples.size(); ++i) c.samples[i] = c.samples[i % pattern];
}

Clip menu_theme() {
  // A gentle waltz over a plucked bass, eight bars.
  Clip c;
  const double beat = 0.42;
  melody(c, 0, beat,
         {{3, 1},
          {7, 1},
          {10, 1},
          {8, 2},
          {7, 1},
          {5, 1},
          {3, 1},
          {5, 1},
          {7, 3},
          {3, 1},
          {7, 1},
          {10, 1},
          {12, 2},
          {10, 1},
          {8, 1},
          {7, 1},
          {5, 1},
          {3, 3}},
         0.35f, Wave::Triangle, 1.5);
  for (int bar = 0; bar < 8; ++bar) {
    // The bass root alternates bar by bar; each bar plays root, fifth and octave on its three
    // beats.
    const int root = (bar % 4 == 1 || bar % 4 == 3) ? -9 : -16;
    note(c, bar * 3 * beat, beat * 0.9, note_hz(root), 0.4f, Wave::Pluck, 5);
    note(c, (bar * 3 + 1) * beat, beat * 0.6, note_hz(root + 7), 0.2f, Wave::Pluck, 6);
    note(c, (bar * 3 + 2) * beat, beat * 0.6, note_hz(root + 12), 0.2f, Wave::Pluck, 6);
  }
  ensure(c, 24 * beat);
  // Exactly 24 beats, 10.08 s, with silence after the last note, so a repeat comes in on the beat.
  c.samples.resize(at(24 * beat));
  return c;
}

Clip farm_drive() {
  // A brisk two-step: a fiddle-ish square lead over bass and a brushed beat.
  Clip c;
  const double beat = 0.3;
  melody(c, 0, beat, {{0, 1}, {4, 1}, {7, 1}, {4, 1},   {5, 1}, {9, 1},  {7, 2}, {4, 1},  {2, 1},
                      {0, 1}, {2, 1}, {4, 2}, {-90, 2}, {0, 1}, {4, 1},  {7, 1}, {9, 1},  {7, 1},
                      {5, 1}, {4, 2}, {2, 1}, {4, 1},   {2, 1}, {-1, 1}, {0, 2}, {-90, 2}},
         0.22f, Wave::Square, 3);
  for (int b = 0; b < 32; ++b) {
    // The root changes every eight beats. Even beats play it; odd beats play the fifth above,
    // shorter and with a stronger brush.
    const int root = (b / 8) % 2 == 0 ? -21 : -16;
    if (b % 2 == 0)
      note(c, b * beat, beat * 0.8, note_hz(root), 0.45f, Wave::Pluck, 6);
    else
      note(c, b * beat, beat * 0.5, note_hz(root + 7), 0.25f, Wave::Pluck, 8);
    noise_burst(c, b * beat + (b % 2 ? 0.0 : 0.0), 0.06, b % 2 ? 0.25f : 0.12f, 60, 0.6);
  }
  ensure(c, 32 * beat);
  // The tune and the bass both fill 32 beats, so the pattern repeats every 9.6 s.
  c.samples.resize(at(32 * beat));
  return c;
}

// Seamless loop: the clip is made `fade` seconds longer than its loop, and that tail is
// faded into the head, so noise and long notes run over the seam without a click.
void close_loop(Clip& c, double loop_seconds, double fade) {
  const std::size_t n = at(loop_seconds), f = at(fade);
  ensure(c, loop_seconds + fade);
  for (std::size_t i = 0; i < f; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(f);
    c.samples[i] = c.samples[i] * k + c.samples[n + i] * (1 - k);
  }
  c.samples.resize(n);
}

// A bird's call: a few quick chirps, each a falling-then-rising whistle with a flutter.
void chirps(Clip& c, double start, int count, double hz, float amp) {
  for (int k = 0; k < count; ++k) {
    const double t0 = start + k * 0.13;
    const double length = 0.07 + 0.02 * (k % 2);
    ensure(c, t0 + length);
    const std::size_t first = at(t0), n = at(length);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double x = t / length;
      const double f = hz * (1.0 + 0.25 * (x - 0.5) * (x - 0.5) * 4 - 0.12) *
                       (1.0 + 0.02 * std::sin(2 * kPi * 60 * t));
      phase += f / kRate;
      const double env = std::sin(kPi * x);
      c.samples[first + i] += static_cast<float>(std::sin(2 * kPi * phase) * env * env) * amp;
    }
  }
}

// A cow far off: a low, nasal call that rises and sinks, with a soft swell.
void moo(Clip& c, double start, double length, double hz, float amp) {
  ensure(c, start + length);
  const std::size_t first = at(start), n = at(length);
  double phase = 0;
  float low = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = t / length;
    const double f = hz * (1.0 + 0.18 * std::sin(kPi * std::min(1.0, x * 1.6)) - 0.1 * x);
    phase += f / kRate;
    const double p = std::fmod(phase, 1.0);
    // A few harmonics, darkened by a low-pass: a distance away across the fields.
    const double v = std::sin(2 * kPi * p) + 0.5 * std::sin(4 * kPi * p) +
                     0.3 * std::sin(6 * kPi * p) + 0.15 * std::sin(8 * kPi * p);
    low += 0.25f * (static_cast<float>(v) - low);
    const double env = std::min(1.0, x / 0.15) * std::min(1.0, (1 - x) / 0.3);
    c.samples[first + i] += low * amp * static_cast<float>(env);
  }
}

// A hen's clucks: short hollow knocks falling in pitch.
void clucks(Clip& c, double start, int count, float amp) {
  for (int k = 0; k < count; ++k) {
    const double t0 = start + k * (0.16 + 0.03 * (k % 3));
    note(c, t0, 0.07, 520 - 25 * k, amp, Wave::Triangle, 35);
    note(c, t0, 0.05, 1040 - 50 * k, amp * 0.3f, Wave::Sine, 50);
  }
}

Clip farm_ambience() {
  // Sixteen seconds of a farmyard: a breeze in the grass that swells and settles, birds here
  // and there, a hen, and a cow far off; it loops without a seam.
  constexpr double kLoop = 16, kFade = 0.5;
  Clip c;
  ensure(c, kLoop + kFade);
  Noise noise;
  float low = 0, lower = 0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    low += 0.05f * (noise.next() - low);     // rustle
    lower += 0.008f * (noise.next() - lower);  // the breeze itself
    // Two slow swells whose periods divide the loop, so the seam falls on the same breath.
    const double swell = 0.6 + 0.25 * std::sin(2 * kPi * t / kLoop) +
                         0.15 * std::sin(2 * kPi * t * 3 / kLoop + 1.0);
    c.samples[i] = static_cast<float>(swell) * (lower * 2.2f + low * 0.5f);
  }
  struct Call {
    double at;
    int count;
    double hz;
  };
  for (const Call& b : {Call{0.8, 3, 3400}, Call{2.9, 2, 4100}, Call{5.2, 4, 3100},
                        Call{8.6, 3, 3800}, Call{11.3, 2, 4400}, Call{13.7, 3, 3300}}) {
    chirps(c, b.at, b.count, b.hz, 0.12f);
  }
  clucks(c, 4.1, 4, 0.1f);
  clucks(c, 12.2, 3, 0.08f);
  moo(c, 9.4, 1.6, 115, 0.16f);
  close_loop(c, kLoop, kFade);
  return c;
}

Clip click() {
  Clip c;
  noise_burst(c, 0, 0.03, 0.5f, 120, 0.9);
  note(c, 0, 0.06, 1800, 0.4f, Wave::Sine, 60);
  return c;
}

Clip play_sound() {
  Clip c;
  note(c, 0, 0.12, note_hz(3), 0.5f, Wave::Triangle, 8);
  note(c, 0.1, 0.3, note_hz(10), 0.5f, Wave::Triangle, 6);
  return c;
}

Clip swish() {
  Clip c;
  noise_burst(c, 0, 0.25, 0.6f, 10, 0.15);
  return c;
}

Clip hit() {
  Clip c;
  note(c, 0, 0.18, 70, 0.9f, Wave::Sine, 18);
  noise_burst(c, 0, 0.12, 0.8f, 30, 0.35);
  note(c, 0.01, 0.1, 210, 0.3f, Wave::Square, 30);
  return c;
}

Clip pickup() {
  Clip c;
  melody(c, 0, 0.07, {{12, 1}, {16, 1}, {19, 1}, {24, 2}}, 0.4f, Wave::Square, 10);
  return c;
}

Clip level_complete() {
  Clip c;
  const double end = melody(c, 0, 0.14, {{3, 1}, {7, 1}, {10, 1}, {15, 2}, {10, 1}, {15, 4}},
                            0.4f, Wave::Square, 3);
  for (int p : {3, 7, 10, 15}) note(c, end, 1.2, note_hz(p), 0.18f, Wave::Triangle, 2);
  return c;
}

Clip level_fail() {
  Clip c;
  melody(c, 0, 0.3, {{7, 1}, {6, 1}, {5, 1}, {4, 4}}, 0.4f, Wave::Triangle, 1.5);
  note(c, 0.9, 1.4, note_hz(-20), 0.4f, Wave::Pluck, 2);
  return c;
}

enum class Kind { Tune, Loop, Cue };

struct Recipe {
  std::string_view name;
  Clip (*make)();
  Kind kind;
  float peak;
};

// Tunes are the loudest sustained sound, so they peak lower; the ambience sits under
// everything; cues are short and may peak higher.
constexpr Recipe kRecipes[] = {
    {"menu_theme", &menu_theme, Kind::Tune, 0.5f},
    {"farm_drive", &farm_drive, Kind::Tune, 0.5f},
    {"farm_ambience", &farm_ambience, Kind::Loop, 0.5f},
    {"click", &click, Kind::Cue, 0.7f},
    {"play", &play_sound, Kind::Cue, 0.7f},
    {"swish", &swish, Kind::Cue, 0.7f},
    {"hit", &hit, Kind::Cue, 0.7f},
    {"pickup", &pickup, Kind::Cue, 0.7f},
    {"level_complete", &level_complete, Kind::Cue, 0.7f},
    {"level_fail", &level_fail, Kind::Cue, 0.7f},
};

const Recipe* recipe(std::string_view name) {
  for (const Recipe& r : kRecipes) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

}  // namespace

bool has_recipe(std::string_view name) { return recipe(name) != nullptr; }

std::vector<std::string_view> recipe_names() {
  std::vector<std::string_view> names;
  for (const Recipe& r : kRecipes) names.push_back(r.name);
  return names;
}

Clip synthesise(std::string_view name, double length) {
  const Recipe* r = recipe(name);
  if (!r) return {};
  Clip c = r->make();
  normalise(c, r->peak);
  if (r->kind == Kind::Tune && length > 0) repeat_to(c, std::min(length, c.seconds() * 4));
  return c;
}

Clip hoof_beat() {
  Clip c;
  // At 0.09 s the beat is over before the mixer's shortest interval, 0.12 s, starts the next one.
  note(c, 0, 0.09, 90, 0.8f, Wave::Sine, 40);
  noise_burst(c, 0, 0.04, 0.5f, 90, 0.5);
  normalise(c, 0.6f);
  return c;
}

Clip wheel_rumble() {
  Clip c;
  // No decay, because the mixer loops this clip and a falling level would be heard as a pulse.
  noise_burst(c, 0, 0.5, 0.6f, 0, 0.04);
  // Smooth the loop's seam.
  const std::size_t n = c.samples.size(), fade = at(0.02);
  // Fades the first and last 20 ms to zero, so the last sample meets the first without a click.
  for (std::size_t i = 0; i < fade && i < n; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(fade);
    c.samples[i] *= k;
    c.samples[n - 1 - i] *= k;
  }
  normalise(c, 0.3f);
  return c;
}

}  // namespace player::audio
