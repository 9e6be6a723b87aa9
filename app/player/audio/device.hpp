#pragma once
// SDL's audio output, fed from the mixer on the main thread (queued, no callback thread).

#include <cstdint>
#include <string>
#include <vector>

namespace player::audio {

class Mixer;

class AudioOut {
 public:
  AudioOut() = default;
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  /// Opens the default device; false with `why` (one line) when there is none.
  bool open(std::string& why);
  bool is_open() const { return device_ != 0; }
  /// Tops the device's queue up to a little ahead of what plays, from `mixer`.
  void feed(Mixer& mixer);

 private:
  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  std::vector<float> buffer_;
};

}  // namespace player::audio
