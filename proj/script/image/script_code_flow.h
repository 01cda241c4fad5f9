// Checks along a function's control flow, for what the VM trusts without
// looking: an APPENDARRAY's slot holds an array (the compiler only appends
// to the array literal it just made), exception handlers are set and removed
// in balance (a return or a yield with a handler still set fails an
// assertion inside the VM), and only a generator yields. The array pass tracks the slots
// written by "new array" and not overwritten since on every path, and the
// slots a nested function may write through an outer that is still open
// (from the CLOSURE that captured the slot until a CLOSE at or below it):
// whenever script code may run, those slots are known no more. A closure
// that no code can reach (its slot is never read, handed on or shown by
// name while script code may run, until it is overwritten) opens nothing;
// that holds because no function reads a slot above its parameters before
// writing it, which the flow checks as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "proj/script/image/script_opcode_effects.h"
#include "proj/script/image/script_opcodes.h"

namespace Sample {

// A named local: its slot and the instructions it is named over (the VM
// shows it by name to a script asking for the frame's locals there).
struct LocalRange {
    std::int64_t slot, start, end;
};

// What a function's image says beside its code, by nested function f:
// `writableCaptures[f]` holds the slots of this function that f (or a
// function nested in it) writes through an outer once a CLOSURE of f
// captured them, `capturedSlots[f]` every slot a CLOSURE of f reads
// (captures or takes a default value from); `locals` its named locals; the
// call writes the first `parameters` slots.
struct FunctionSurroundings {
    std::int64_t parameters = 0;
    std::vector<StackSlots> writableCaptures;
    std::vector<StackSlots> capturedSlots;
    std::vector<LocalRange> locals;
};

// Empty when the code is sound, else why not. `code` has passed the operand
// and jump checks.
std::string CheckCodeFlow(const std::vector<ScriptInstruction>& code,
                          const FunctionSurroundings& around, bool generator);

}  // namespace Sample
