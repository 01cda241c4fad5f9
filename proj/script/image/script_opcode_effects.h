// What each instruction of the linked VM (Squirrel 3.1) does beyond its own
// result, as its implementation does it: whether script code may run before
// execution goes on to the next instruction (a call, a metamethod, a native
// function, a hook), which of the frame's slots it reads or hands on, and
// which it always overwrites.
#pragma once

#include <bitset>

#include "proj/script/image/script_opcodes.h"

namespace Sample {

// One bit per stack slot (a function has at most 256).
using StackSlots = std::bitset<256>;

// Whether script code may run during the instruction before execution goes
// on past it. An error an instruction raises goes to a handler, which starts
// knowing nothing, or out of the frame; that is not counted here.
bool MayRunScript(const ScriptInstruction& i);

// The slots whose values the instruction reads or hands to other code.
// `captured` holds the slots a CLOSURE's function captures or takes default
// values from (the operand checks have made `i.arg1` a valid function).
StackSlots SlotsRead(const ScriptInstruction& i, const StackSlots& captured);

// The slots the instruction overwrites whenever it completes normally.
StackSlots SlotsOverwritten(const ScriptInstruction& i);

}  // namespace Sample
