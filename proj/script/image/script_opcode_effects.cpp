// The table below is read from the VM's instruction loop and the helpers it
// calls (arithmetic, comparison, get and set, class creation, foreach). A
// metamethod is a script function (or a native) the VM calls on a table with
// a delegate, an instance or a userdata; the debug hook is a function a script
// sets with setdebughook. An error raised by Raise_Error itself runs nothing;
// the error handler runs only for an error that ends the frame (the host
// never asks the VM to call it for the ones a handler catches).
#include "proj/script/image/script_opcode_effects.h"

#include <cstddef>
#include <cstdint>

namespace Sample {

namespace {

using namespace ScriptOp;

enum class Runs : std::uint8_t {
    kNothing,
    kScript,
    kScriptForClass,  // only when it makes a class
};

struct OpcodeRuns {
    std::uint8_t op;
    Runs runs;
};

// Every opcode, in the VM's order, and what it may run before the next one.
constexpr OpcodeRuns kOpcodeRuns[] = {
    {kLine, Runs::kScript},            // the debug hook, when one is set
    {kLoad, Runs::kNothing},           // copies a literal
    {kLoadInt, Runs::kNothing},        // an integer from its operand
    {kLoadFloat, Runs::kNothing},      // a float from its operand
    {kDLoad, Runs::kNothing},          // two literals
    {kTailCall, Runs::kScript},        // calls
    {kCall, Runs::kScript},            // calls a function, native, class or _call
    {kPrepCall, Runs::kScript},        // a get: _get of the object or a delegate
    {kPrepCallK, Runs::kScript},       // the same
    {kGetK, Runs::kScript},            // the same
    {kMove, Runs::kNothing},           // copies a slot
    {kNewSlot, Runs::kScript},         // _newslot of a table's delegate
    {kDelete, Runs::kScript},          // _delslot
    {kSet, Runs::kScript},             // _set
    {kGet, Runs::kScript},             // _get
    {kEq, Runs::kNothing},             // compares types and raw values
    {kNe, Runs::kNothing},             // the same
    {kAdd, Runs::kScript},             // _add, or _tostring when joining a string
    {kSub, Runs::kScript},             // _sub
    {kMul, Runs::kScript},             // _mul
    {kDiv, Runs::kScript},             // _div
    {kMod, Runs::kScript},             // _modulo
    {kBitW, Runs::kNothing},           // two integers, else an error
    {kReturn, Runs::kScript},          // the debug hook; the frame ends anyway
    {kLoadNulls, Runs::kNothing},      // nulls slots
    {kLoadRoot, Runs::kNothing},       // the root table
    {kLoadBool, Runs::kNothing},       // a bool from its operand
    {kDMove, Runs::kNothing},          // copies two slots
    {kJmp, Runs::kNothing},            // jumps
    {kJCmp, Runs::kScript},            // a comparison: _cmp
    {kJz, Runs::kNothing},             // tests a value's truth without calls
    {kSetOuter, Runs::kNothing},       // writes through this closure's outer
    {kGetOuter, Runs::kNothing},       // reads through it
    {kNewObj, Runs::kScriptForClass},  // a class calls its base's _inherited
    {kAppendArray, Runs::kNothing},    // appends to the array in its slot
    {kCompArith, Runs::kScript},       // a get, arithmetic and a set
    {kInc, Runs::kScript},             // the same
    {kIncL, Runs::kScript},            // arithmetic on a slot that is no integer
    {kPInc, Runs::kScript},            // a get, arithmetic and a set
    {kPIncL, Runs::kScript},           // arithmetic on a slot that is no integer
    {kCmp, Runs::kScript},             // _cmp
    {kExists, Runs::kNothing},         // a raw get: no metamethod, no delegate
    {kInstanceOf, Runs::kNothing},     // walks the instance's classes
    {kAnd, Runs::kNothing},            // tests a value's truth
    {kOr, Runs::kNothing},             // the same
    {kNeg, Runs::kScript},             // _unm
    {kNot, Runs::kNothing},            // tests a value's truth
    {kBwNot, Runs::kNothing},          // an integer, else an error
    {kClosure, Runs::kNothing},        // makes a closure, capturing slots
    {kYield, Runs::kScript},           // the caller runs until the next resume
    {kResume, Runs::kScript},          // runs a generator
    {kForeach, Runs::kScript},         // resumes a generator, or calls _nexti
    {kPostForeach, Runs::kNothing},    // reads a generator's state
    {kClone, Runs::kScript},           // _cloned
    {kTypeOf, Runs::kScript},          // _typeof
    {kPushTrap, Runs::kNothing},       // sets a handler
    {kPopTrap, Runs::kNothing},        // removes handlers
    {kThrow, Runs::kNothing},          // raises: no instruction follows
    {kNewSlotA, Runs::kScript},        // a class's _newmember
    {kGetBase, Runs::kNothing},        // the method's base class
    {kClose, Runs::kNothing},          // closes outers
};

constexpr std::size_t kOpcodes = sizeof(kOpcodeRuns) / sizeof(kOpcodeRuns[0]);
static_assert(kOpcodes == kClose + 1u, "every opcode has its row");

constexpr bool InVmOrder() {
    for (std::size_t op = 0; op < kOpcodes; ++op) {
        if (kOpcodeRuns[op].op != op) {
            return false;
        }
    }
    return true;
}
static_assert(InVmOrder(), "the rows follow the opcode numbers");

void Add(StackSlots& s, std::int64_t slot) {
    if (slot >= 0 && slot < 256) {
        s.set(static_cast<std::size_t>(slot));
    }
}

constexpr std::uint8_t kNoTarget = 0xFF;

}  // namespace

bool MayRunScript(const ScriptInstruction& i) {
    if (i.op >= kOpcodes) {
        return true;  // the operand checks refuse these
    }
    switch (kOpcodeRuns[i.op].runs) {
        case Runs::kNothing:
            return false;
        case Runs::kScriptForClass:
            return i.arg3 == 2;
        case Runs::kScript:
        default:
            return true;
    }
}

StackSlots SlotsRead(const ScriptInstruction& i, const StackSlots& captured) {
    const std::int64_t a = i.arg0, b = i.arg1, c = i.arg2, d = i.arg3;
    StackSlots s;
    switch (i.op) {
        case kLine:
        case kLoad:
        case kLoadInt:
        case kLoadFloat:
        case kDLoad:
        case kLoadNulls:
        case kLoadRoot:
        case kLoadBool:
        case kJmp:
        case kGetOuter:
        case kGetBase:
        case kClose:
        case kPushTrap:
        case kPopTrap:
            break;
        case kCall:
        case kTailCall:
            // The callee's frame starts at the arguments; it reads nothing
            // of it before writing it but them (the flow check holds every
            // function to that).
            Add(s, b);
            for (std::int64_t slot = c; slot < c + d; ++slot) {
                Add(s, slot);
            }
            break;
        case kPrepCall:
            Add(s, b);
            Add(s, c);
            break;
        case kPrepCallK:
        case kGetK:
        case kAnd:
        case kOr:
        case kSetOuter:
            Add(s, c);
            break;
        case kMove:
        case kIncL:
        case kPIncL:
        case kNeg:
        case kNot:
        case kBwNot:
        case kClone:
        case kTypeOf:
        case kResume:
            Add(s, b);
            break;
        case kNewSlot:
        case kSet:
            Add(s, b);
            Add(s, c);
            Add(s, d);
            break;
        case kDelete:
        case kGet:
        case kAdd:
        case kSub:
        case kMul:
        case kDiv:
        case kMod:
        case kBitW:
        case kInc:
        case kPInc:
        case kCmp:
        case kExists:
        case kInstanceOf:
            Add(s, b);
            Add(s, c);
            break;
        case kEq:
        case kNe:
            Add(s, c);
            if (d == 0) {
                Add(s, b);
            }
            break;
        case kReturn:
            if (i.arg0 != kNoTarget) {
                Add(s, b);
            }
            break;
        case kDMove:
            Add(s, b);
            Add(s, d);
            break;
        case kJCmp:
            Add(s, a);
            Add(s, c);
            break;
        case kJz:
        case kThrow:
        case kPostForeach:
            Add(s, a);
            break;
        case kNewObj:
            if (d == 2) {
                Add(s, b);
                if (i.arg2 != kNoTarget) {
                    Add(s, c);
                }
            }
            break;
        case kAppendArray:
            Add(s, a);
            if (c == 0) {
                Add(s, b);
            }
            break;
        case kCompArith: {
            const std::uint32_t packed = static_cast<std::uint32_t>(i.arg1);
            Add(s, packed >> 16);
            Add(s, packed & 0xFFFF);
            Add(s, c);
            break;
        }
        case kClosure:
            s = captured;
            break;
        case kForeach:
            Add(s, a);
            Add(s, c);
            Add(s, c + 1);
            Add(s, c + 2);
            break;
        case kNewSlotA:
            Add(s, b);
            Add(s, c);
            Add(s, d);
            if (a & 1) {
                Add(s, c - 1);
            }
            break;
        case kYield:
            // The value yielded; the frame waits in the generator, where no
            // script can see it.
            if (b != kNoTarget) {
                Add(s, b);
            }
            break;
        default:
            s.set();
            break;
    }
    return s;
}

StackSlots SlotsOverwritten(const ScriptInstruction& i) {
    const std::int64_t a = i.arg0, b = i.arg1, c = i.arg2, d = i.arg3;
    StackSlots s;
    switch (i.op) {
        case kLoad:
        case kLoadInt:
        case kLoadFloat:
        case kLoadRoot:
        case kLoadBool:
        case kMove:
        case kGetK:
        case kGet:
        case kEq:
        case kNe:
        case kAdd:
        case kSub:
        case kMul:
        case kDiv:
        case kMod:
        case kBitW:
        case kCmp:
        case kExists:
        case kInstanceOf:
        case kNeg:
        case kNot:
        case kBwNot:
        case kClosure:
        case kGetOuter:
        case kGetBase:
        case kClone:
        case kTypeOf:
        case kNewObj:
        case kInc:
        case kPInc:
        case kCompArith:
            Add(s, a);
            break;
        case kDLoad:
        case kDMove:
            Add(s, a);
            Add(s, c);
            break;
        case kPrepCall:
        case kPrepCallK:
            Add(s, a);
            Add(s, d);
            break;
        case kLoadNulls:
            for (std::int64_t slot = a; slot < a + b && slot < 256; ++slot) {
                Add(s, slot);
            }
            break;
        case kCall:
        case kSet:
        case kNewSlot:
        case kSetOuter:
            if (i.arg0 != kNoTarget) {
                Add(s, a);
            }
            break;
        case kIncL:
            Add(s, b);
            break;
        case kPIncL:
            Add(s, a);
            Add(s, b);
            break;
        default:
            break;
    }
    return s;
}

}  // namespace Sample
