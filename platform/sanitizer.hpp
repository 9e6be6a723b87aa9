#pragma once
// Whether this build runs under AddressSanitizer: the engine's own pools (routine frames, the
// log's text blocks) then hand memory back to the heap, so that a use after the end is
// reported instead of landing in memory the pool has given out again.

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace engine
