// Checks along a function's control flow, for what the VM trusts without
// looking: an APPENDARRAY's slot holds an array (the compiler only appends
// to the array literal it just made), exception handlers are set and removed
// in balance (a return or a yield with a handler still set fails an
// assertion inside the VM), and only a generator yields. The array pass tracks the slots
// written by "new array" and not overwritten since on every path, and the
// slots a nested function may write through an outer that is still open
// (from the CLOSURE that captured the slot until a CLOSE at or below it):
// whenever script code may run, those slots are known no more.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "proj/script/image/script_opcodes.h"

namespace Sample {

// One bit per stack slot (a function has at most 256).
using StackSlots = std::bitset<256>;

// Empty when the code is sound, else why not. `code` has passed the operand
// and jump checks; `writableCaptures[f]` holds the slots of this function
// that nested function f (or a function nested in it) writes through an
// outer once a CLOSURE of f captured them.
std::string CheckCodeFlow(const std::vector<ScriptInstruction>& code,
                          const std::vector<StackSlots>& writableCaptures, bool generator);

}  // namespace Sample
