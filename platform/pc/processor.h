// The PC's processor as the run time's error reports see it: where in the program a piece
// of code lies, given as the segment and offset that a report shows, and the traps of
// integer arithmetic (division by zero, overflow).
#pragma once

#include <cstdint>

namespace pc {

// A code address of this program as a segment:offset pair. The program has no segments:
// the pair is the address's distance from the load base of the file that holds it (the
// executable), its upper 16 bits as the segment and its lower 16 bits as the offset. So
// the same place shows the same pair in every run, whatever address the loader chose.
struct CodeAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};
CodeAddress code_address(const void* code);

enum class ArithmeticTrap { division_by_zero, overflow };

// Installs `handler` for the processor's arithmetic traps. It runs on the program's thread
// at the instruction that trapped (`address`), in place of that instruction, and must end
// the program: the instruction cannot be carried out, so a handler that returns ends the
// program at once.
void on_arithmetic_trap(void (*handler)(ArithmeticTrap trap, const void* address));

}  // namespace pc
