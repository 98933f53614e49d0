// The PC's timer: 18.2065 ticks a second (1193182 / 65536 Hz), on the monotonic clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

// Ticks since the program started.
std::uint32_t ticks();

// The point in time `count` ticks from now.
std::chrono::steady_clock::time_point after_ticks(std::uint32_t count);

}  // namespace pc
