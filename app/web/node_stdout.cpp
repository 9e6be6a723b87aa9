// The runner under node writes its transcript the way glibc does natively: fully buffered
// unless stdout is a terminal. Emscripten's C library buffers it by the line whatever it
// is, and every line then costs node a write of its own.

#include <unistd.h>

#include <cstdio>

namespace {

struct FullBuffer {
  FullBuffer() {
    if (isatty(STDOUT_FILENO) == 0) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  }
} full_buffer;

}  // namespace
