#include "app/player/audio/device.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/player/audio/mixer.hpp"

namespace player::audio {

namespace {
constexpr std::size_t kAhead = kRate / 12;  // about 80 ms queued: short enough to feel immediate
}

AudioOut::~AudioOut() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// The sound libraries under SDL print their own complaints when a machine has no sound card;
// the player says it in one line of its own instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool AudioOut::open(std::string& why) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    why = SDL_GetError();
    if (why.empty()) why = "no audio device";
    return false;
  }
  buffer_.resize(kAhead * 2);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::feed(Mixer& mixer) {
  if (device_ == 0) return;
  const std::size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
  if (queued >= kAhead) return;
  const std::size_t n = std::min(kAhead - queued + kAhead / 2, buffer_.size());
  mixer.render({buffer_.data(), n});
  SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(n * sizeof(float)));
}

}  // namespace player::audio
