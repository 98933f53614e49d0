#include "platform/pc/timer.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point started = Clock::now();

}  // namespace

std::uint32_t ticks() {
  const std::chrono::duration<double> elapsed = Clock::now() - started;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed.count() * kTicksPerSecond));
}

Clock::time_point after_ticks(std::uint32_t count) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(count / kTicksPerSecond));
}

}  // namespace pc
