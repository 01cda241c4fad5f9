// The flow passes: per instruction, the array slots and the open-outer slots
// as bit sets of 256 slots, met by intersection and by union where paths
// join (an exception edge runs from every instruction to the handlers that
// may be set there) and iterated until nothing changes; the handler depth as
// one number per instruction, which every path into it must agree on. Two
// more bit-set passes feed them: backwards, the slots whose value may still
// be read (which closures code may reach), and forwards, the slots written on
// every path (no slot is read before). Each bit set only grows or only
// shrinks, so every pass ends after at most 256 changes per instruction.
#include "proj/script/image/script_code_flow.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace Sample {

namespace {

using namespace ScriptOp;
using Slots = StackSlots;
constexpr std::uint8_t kNoTarget = 0xFF;

struct Flow {
    std::vector<std::int64_t> next;  // successors
    bool yields = false;             // the generator's frame comes back unknown
};

Flow Successors(const std::vector<ScriptInstruction>& code, std::int64_t n) {
    const ScriptInstruction& i = code[static_cast<std::size_t>(n)];
    const std::int64_t fall = n + 1;
    const std::int64_t jump = n + 1 + i.arg1;
    switch (i.op) {
        case kJmp:
            return {{jump}};
        case kJz:
        case kJCmp:
        case kAnd:
        case kOr:
            return {{fall, jump}};
        case kForeach:
            return {{fall, n + 2, jump}};
        case kPostForeach:
            return {{fall, n + i.arg1}};
        case kReturn:
        case kThrow:
            return {{}};
        case kYield:
            return {{fall}, true};
        default:
            return {{fall}};
    }
}

void Kill(Slots& s, std::int64_t slot) {
    if (slot >= 0 && slot < 256) {
        s.reset(static_cast<std::size_t>(slot));
    }
}

// What holds before an instruction: the slots known to hold an array, and
// the slots that a nested function may write through an open outer.
struct Facts {
    Slots arrays;
    Slots open;
    bool operator!=(const Facts& o) const { return arrays != o.arrays || open != o.open; }
};

// What the instruction leaves known after it runs. `reachable`: for a
// CLOSURE, whether any code may reach the closure it makes.
Facts Transfer(const ScriptInstruction& i, const Facts& in,
               const std::vector<Slots>& writableCaptures, bool reachable) {
    const std::int64_t a = i.arg0, b = i.arg1, c = i.arg2, d = i.arg3;
    Facts out = in;
    Slots& s = out.arrays;
    switch (i.op) {
        case kLine:
        case kJmp:
        case kJz:
        case kJCmp:
        case kPushTrap:
        case kPopTrap:
        case kPostForeach:
        case kAppendArray:
        case kNewSlotA:
        case kThrow:
        case kReturn:
            break;
        case kClose:
            // The outers of slot b and above now hold their own copies.
            for (std::int64_t slot = std::max<std::int64_t>(b, 0); slot < 256; ++slot) {
                out.open.reset(static_cast<std::size_t>(slot));
            }
            break;
        case kClosure:
            Kill(s, a);
            if (!reachable) {
                break;  // nothing can call it, so nothing writes through it
            }
            if (b >= 0 && b < static_cast<std::int64_t>(writableCaptures.size())) {
                out.open |= writableCaptures[static_cast<std::size_t>(b)];
            } else {
                out.open.set();  // the operand checks refuse these
            }
            break;
        case kNewObj:
            Kill(s, a);
            if (d == 1) {
                s.set(static_cast<std::size_t>(a));
            }
            break;
        case kCall:
        case kTailCall:
            // The callee's frame starts at the first argument.
            for (std::int64_t slot = c; slot < 256; ++slot) {
                Kill(s, slot);
            }
            if (i.arg0 != kNoTarget) {
                Kill(s, a);
            }
            break;
        case kNewSlot:
        case kSet:
        case kSetOuter:
            if (i.arg0 != kNoTarget) {
                Kill(s, a);
            }
            break;
        case kDLoad:
        case kDMove:
            Kill(s, a);
            Kill(s, c);
            break;
        case kPrepCall:
        case kPrepCallK:
            Kill(s, a);
            Kill(s, d);
            break;
        case kLoadNulls:
            for (std::int64_t slot = a; slot < a + b && slot < 256; ++slot) {
                Kill(s, slot);
            }
            break;
        case kForeach:
            Kill(s, c);
            Kill(s, c + 1);
            Kill(s, c + 2);
            break;
        case kIncL:
            Kill(s, b);
            break;
        case kPIncL:
            Kill(s, a);
            Kill(s, b);
            break;
        default:  // everything else writes its target
            Kill(s, a);
            break;
    }
    // Script code run meanwhile (a call, a metamethod) may call a closure
    // that writes a slot through its open outer.
    if (MayRunScript(i)) {
        s &= ~(in.open | out.open);
    }
    return out;
}

// Where an exception raised at each instruction may land: per handler depth,
// the PUSHTRAP whose handler is set there. The compiler nests handlers as the
// source nests try blocks, so every path agrees on which handler each depth
// holds, however many handlers the function has.
struct HandlerCover {
    std::vector<std::int64_t> handler;             // by PUSHTRAP, in code order
    std::vector<std::vector<std::int32_t>> level;  // by instruction: PUSHTRAP per depth
};

// Nothing when paths disagree on a handler (no compiler writes that), or the
// handlers nest so deep or the function is so long that the depths would take
// too much memory: then every handler takes what any instruction may leave
// open.
std::optional<HandlerCover> HandlersCovering(const std::vector<ScriptInstruction>& code) {
    constexpr std::size_t kMaxDepth = 64;
    constexpr std::size_t kMaxLevels = std::size_t{1} << 22;  // over all instructions
    using Levels = std::vector<std::int32_t>;
    const std::size_t n = code.size();
    HandlerCover cover;
    std::vector<std::int32_t> ordinal(n, -1);
    for (std::size_t k = 0; k < n; ++k) {
        if (code[k].op == kPushTrap) {
            ordinal[k] = static_cast<std::int32_t>(cover.handler.size());
            cover.handler.push_back(static_cast<std::int64_t>(k) + 1 + code[k].arg1);
        }
    }
    std::vector<Levels>& at = cover.level;
    at.assign(n, {});
    std::vector<bool> reached(n, false);
    std::deque<std::size_t> work;
    std::size_t levelsHeld = 0;
    bool giveUp = false;
    auto reach = [&](std::int64_t target, const Levels& levels) {
        if (target < 0 || target >= static_cast<std::int64_t>(n)) {
            return;  // the jump checks refuse these
        }
        const std::size_t t = static_cast<std::size_t>(target);
        if (!reached[t]) {
            reached[t] = true;
            at[t] = levels;
            levelsHeld += levels.size();
            giveUp = giveUp || levels.size() > kMaxDepth || levelsHeld > kMaxLevels;
            work.push_back(t);
            return;
        }
        // The balance check made every path agree on the depth; the
        // handlers at each depth must agree too.
        giveUp = giveUp || at[t] != levels;
    };
    reach(0, {});
    while (!work.empty() && !giveUp) {
        const std::size_t k = work.front();
        work.pop_front();
        const ScriptInstruction& i = code[k];
        Levels levels = at[k];
        if (i.op == kPushTrap) {
            // A caught exception lands with its trap removed.
            reach(cover.handler[static_cast<std::size_t>(ordinal[k])], levels);
            levels.push_back(ordinal[k]);
        } else if (i.op == kPopTrap) {
            levels.resize(levels.size() - std::min<std::size_t>(levels.size(), i.arg0));
        }
        for (std::int64_t next : Successors(code, static_cast<std::int64_t>(k)).next) {
            reach(next, levels);
        }
    }
    if (giveUp) {
        return std::nullopt;
    }
    return cover;
}

// The slots each script-running instruction shows by name: a script it runs
// may ask the VM for this frame's named locals there.
std::vector<Slots> NamedWhereScriptRuns(const std::vector<ScriptInstruction>& code,
                                        const std::vector<LocalRange>& locals) {
    const std::size_t n = code.size();
    std::vector<std::vector<std::size_t>> starting(n), ending(n);
    for (std::size_t l = 0; l < locals.size(); ++l) {
        const LocalRange& r = locals[l];
        const std::int64_t last = std::min<std::int64_t>(r.end, static_cast<std::int64_t>(n) - 1);
        const std::int64_t first = std::max<std::int64_t>(r.start, 0);
        if (r.slot < 0 || r.slot >= 256 || first > last) {
            continue;
        }
        starting[static_cast<std::size_t>(first)].push_back(l);
        ending[static_cast<std::size_t>(last)].push_back(l);
    }
    std::vector<Slots> named(n);
    std::vector<std::int64_t> count(256, 0);
    Slots now;
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t l : starting[k]) {
            const std::size_t slot = static_cast<std::size_t>(locals[l].slot);
            if (count[slot]++ == 0) {
                now.set(slot);
            }
        }
        if (MayRunScript(code[k])) {
            named[k] = now;
        }
        for (std::size_t l : ending[k]) {
            const std::size_t slot = static_cast<std::size_t>(locals[l].slot);
            if (--count[slot] == 0) {
                now.reset(slot);
            }
        }
    }
    return named;
}

// What the instruction reads or hands on (a CLOSURE: what its function
// captures or takes default values from).
Slots ReadsOf(const ScriptInstruction& i, const FunctionSurroundings& around) {
    const std::int64_t b = i.arg1;
    if (i.op != kClosure) {
        return SlotsRead(i, Slots());
    }
    if (b < 0 || b >= static_cast<std::int64_t>(around.capturedSlots.size())) {
        return Slots().set();  // the operand checks refuse these
    }
    return SlotsRead(i, around.capturedSlots[static_cast<std::size_t>(b)]);
}

// By instruction: at a handler's first instruction the slot the VM has just
// written the error into (its PUSHTRAP's), else nothing.
std::vector<Slots> LandingSlots(const std::vector<ScriptInstruction>& code) {
    const std::size_t n = code.size();
    std::vector<Slots> landing(n);
    std::vector<int> traps(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t target = static_cast<std::int64_t>(k) + 1 + code[k].arg1;
        if (code[k].op != kPushTrap || target < 0 || target >= static_cast<std::int64_t>(n)) {
            continue;
        }
        const std::size_t t = static_cast<std::size_t>(target);
        Slots slot;
        slot.set(code[k].arg0);
        // Handlers shared by traps that name different slots: none is sure.
        landing[t] = traps[t]++ == 0 ? slot : landing[t] & slot;
    }
    return landing;
}

// By instruction: for a CLOSURE, whether any code may reach the closure it
// makes. Backwards from every use, the slots whose value may yet be read,
// handed on or shown by name before it is overwritten (on a normal path or
// into a handler, which finds the frame as the raise left it); a closure
// whose slot is not among them after its CLOSURE is never called.
std::vector<bool> ReachableClosures(const std::vector<ScriptInstruction>& code,
                                    const FunctionSurroundings& around,
                                    const std::optional<HandlerCover>& cover) {
    const std::size_t n = code.size();
    std::vector<Slots> gen = NamedWhereScriptRuns(code, around.locals);
    const std::vector<Slots> landing = LandingSlots(code);
    std::vector<Slots> kill(n);
    std::vector<std::vector<std::int64_t>> next(n), thrown(n), before(n);
    std::vector<bool> isHandler(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        const ScriptInstruction& i = code[k];
        const std::int64_t target = static_cast<std::int64_t>(k) + 1 + i.arg1;
        if (i.op == kPushTrap && target >= 0 && target < static_cast<std::int64_t>(n)) {
            isHandler[static_cast<std::size_t>(target)] = true;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const ScriptInstruction& i = code[k];
        gen[k] |= ReadsOf(i, around);
        kill[k] = SlotsOverwritten(i);
        auto link = [&](std::vector<std::int64_t>& to, std::int64_t s) {
            if (s >= 0 && s < static_cast<std::int64_t>(n)) {
                to.push_back(s);
                before[static_cast<std::size_t>(s)].push_back(static_cast<std::int64_t>(k));
            }
        };
        for (std::int64_t s : Successors(code, static_cast<std::int64_t>(k)).next) {
            link(next[k], s);
        }
        if (i.op == kPushTrap) {
            link(thrown[k], static_cast<std::int64_t>(k) + 1 + i.arg1);
        }
        if (cover) {
            for (std::int32_t trap : cover->level[k]) {
                link(thrown[k], cover->handler[static_cast<std::size_t>(trap)]);
            }
        }
    }
    // Without a cover every instruction may land on every handler: one set
    // stands for what any handler may still read.
    Slots anyHandler;
    std::vector<Slots> live(n);
    std::deque<std::size_t> work;
    std::vector<bool> queued(n, true);
    for (std::size_t k = n; k-- > 0;) {
        work.push_back(k);
    }
    // What may still be read after instruction k, with or without what it
    // overwrites when it completes.
    auto after = [&](std::size_t k, bool overwritten) {
        Slots out;
        for (std::int64_t s : next[k]) {
            out |= live[static_cast<std::size_t>(s)];
        }
        if (overwritten) {
            out &= ~kill[k];
        }
        // A handler starts with the error written over its slot.
        for (std::int64_t s : thrown[k]) {
            out |= live[static_cast<std::size_t>(s)] & ~landing[static_cast<std::size_t>(s)];
        }
        if (!cover) {
            out |= anyHandler;
        }
        return out;
    };
    auto requeue = [&](std::size_t k) {
        if (!queued[k]) {
            queued[k] = true;
            work.push_back(k);
        }
    };
    while (!work.empty()) {
        const std::size_t k = work.front();
        work.pop_front();
        queued[k] = false;
        const Slots in = gen[k] | after(k, true);
        if (in == live[k]) {
            continue;
        }
        live[k] = in;
        for (std::int64_t p : before[k]) {
            requeue(static_cast<std::size_t>(p));
        }
        const Slots landed = in & ~landing[k];
        if (!cover && isHandler[k] && (anyHandler | landed) != anyHandler) {
            anyHandler |= landed;
            for (std::size_t p = 0; p < n; ++p) {
                requeue(p);
            }
        }
    }
    std::vector<bool> reachable(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        const ScriptInstruction& i = code[k];
        if (i.op == kClosure) {
            reachable[k] = after(k, false).test(i.arg0);
        }
    }
    return reachable;
}

// The first instruction that reads a slot above the parameters, or shows it
// by name while script code may run, before anything was written there on
// every path to it, or -1. A call's frame starts at its arguments, over what
// the caller's temporaries and locals left: a function that read such a slot
// first could reach a closure the caller had there. The compiler writes
// every local and temporary before it reads it.
std::int64_t FindReadBeforeWrite(const std::vector<ScriptInstruction>& code,
                                 const FunctionSurroundings& around, std::size_t* slotRead) {
    const std::size_t n = code.size();
    const std::vector<Slots> named = NamedWhereScriptRuns(code, around.locals);
    const std::vector<Slots> landing = LandingSlots(code);
    std::vector<Slots> in(n);
    std::vector<bool> reached(n, false);
    std::deque<std::size_t> work;
    // Slots written on every path are met by intersection.
    auto merge = [&](std::int64_t target, const Slots& written) {
        if (target < 0 || target >= static_cast<std::int64_t>(n)) {
            return;  // the jump checks refuse these
        }
        const std::size_t t = static_cast<std::size_t>(target);
        if (!reached[t]) {
            reached[t] = true;
            in[t] = written;
            work.push_back(t);
        } else if ((in[t] & written) != in[t]) {
            in[t] &= written;
            work.push_back(t);
        }
    };
    Slots parameters;
    for (std::int64_t slot = 0; slot < around.parameters && slot < 256; ++slot) {
        parameters.set(static_cast<std::size_t>(slot));
    }
    merge(0, parameters);
    while (!work.empty()) {
        const std::size_t k = work.front();
        work.pop_front();
        const ScriptInstruction& i = code[k];
        const Slots out = in[k] | SlotsOverwritten(i);
        const Flow flow = Successors(code, static_cast<std::int64_t>(k));
        for (std::size_t e = 0; e < flow.next.size(); ++e) {
            Slots written = out;
            // AND and OR write their target when they jump.
            if ((i.op == kAnd || i.op == kOr) && e == 1) {
                written.set(i.arg0);
            }
            merge(flow.next[e], written);
        }
        // What is written when a handler is set stays written wherever its
        // exception may be raised.
        const std::int64_t handler = static_cast<std::int64_t>(k) + 1 + i.arg1;
        if (i.op == kPushTrap && handler >= 0 && handler < static_cast<std::int64_t>(n)) {
            merge(handler, in[k] | landing[static_cast<std::size_t>(handler)]);
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!reached[k]) {
            continue;
        }
        const Slots unwritten = (ReadsOf(code[k], around) | named[k]) & ~in[k];
        if (unwritten.any()) {
            for (std::size_t slot = 0; slot < 256; ++slot) {
                if (unwritten.test(slot)) {
                    *slotRead = slot;
                    break;
                }
            }
            return static_cast<std::int64_t>(k);
        }
    }
    return -1;
}

// The first APPENDARRAY whose slot may not hold an array, or -1.
std::int64_t FindAppendToNonArray(const std::vector<ScriptInstruction>& code,
                                  const FunctionSurroundings& around) {
    const std::size_t n = code.size();
    const std::optional<HandlerCover> cover = HandlersCovering(code);
    const std::vector<bool> reachable = ReachableClosures(code, around, cover);
    // Exception handlers (and the entry) start knowing no arrays.
    std::vector<bool> handlerStart(n, false);
    std::vector<std::int64_t> handlers;
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t target = static_cast<std::int64_t>(k) + 1 + code[k].arg1;
        if (code[k].op == kPushTrap && target >= 0 && target < static_cast<std::int64_t>(n)) {
            handlerStart[static_cast<std::size_t>(target)] = true;
            handlers.push_back(target);
        }
    }
    Slots openAnywhere;  // without a cover: what every handler takes
    std::vector<Facts> in(n);
    std::vector<bool> reached(n, false);
    std::deque<std::size_t> work;
    // Arrays known are met by intersection, open outers by union.
    auto merge = [&](std::int64_t target, Facts facts) {
        if (target < 0 || target >= static_cast<std::int64_t>(n)) {
            return;  // the jump checks refuse these
        }
        const std::size_t t = static_cast<std::size_t>(target);
        if (handlerStart[t]) {
            facts.arrays.reset();
        }
        if (!reached[t]) {
            reached[t] = true;
            in[t] = facts;
            work.push_back(t);
            return;
        }
        const Facts met{in[t].arrays & facts.arrays, in[t].open | facts.open};
        if (met != in[t]) {
            in[t] = met;
            work.push_back(t);
        }
    };
    merge(0, Facts{});
    while (!work.empty()) {
        const std::size_t k = work.front();
        work.pop_front();
        const ScriptInstruction& i = code[k];
        const Flow flow = Successors(code, static_cast<std::int64_t>(k));
        Facts out = Transfer(i, in[k], around.writableCaptures, reachable[k]);
        if (flow.yields) {
            out.arrays.reset();  // the generator's frame comes back unknown
        }
        for (std::int64_t next : flow.next) {
            merge(next, out);
        }
        // An exception raised here lands on a handler with the outers that
        // were open before or after it still open (catching closes none).
        const Facts thrown{Slots(), in[k].open | out.open};
        if (i.op == kPushTrap) {
            merge(static_cast<std::int64_t>(k) + 1 + i.arg1, thrown);
        }
        if (cover) {
            for (std::int32_t trap : cover->level[k]) {
                merge(cover->handler[static_cast<std::size_t>(trap)], thrown);
            }
        } else if ((openAnywhere | thrown.open) != openAnywhere) {
            openAnywhere |= thrown.open;
            for (std::int64_t handler : handlers) {
                merge(handler, Facts{Slots(), openAnywhere});
            }
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const ScriptInstruction& i = code[k];
        if (i.op == kAppendArray && reached[k] && !in[k].arrays.test(i.arg0)) {
            return static_cast<std::int64_t>(k);
        }
    }
    return -1;
}

// Why the exception handlers are out of balance, or empty.
std::string TrapBalance(const std::vector<ScriptInstruction>& code) {
    const std::size_t n = code.size();
    std::vector<std::int64_t> depth(n, -1);
    std::deque<std::size_t> work;
    depth[0] = 0;
    work.push_back(0);
    auto reach = [&](std::int64_t target, std::int64_t d) -> bool {
        if (target < 0 || target >= static_cast<std::int64_t>(n)) {
            return true;  // the jump checks refuse these
        }
        std::int64_t& have = depth[static_cast<std::size_t>(target)];
        if (have < 0) {
            have = d;
            work.push_back(static_cast<std::size_t>(target));
            return true;
        }
        return have == d;
    };
    while (!work.empty()) {
        const std::size_t k = work.front();
        work.pop_front();
        const ScriptInstruction& i = code[k];
        const std::int64_t d = depth[k];
        std::int64_t after = d;
        if (i.op == kPushTrap) {
            // A caught exception lands on the handler with its trap removed.
            if (!reach(static_cast<std::int64_t>(k) + 1 + i.arg1, d)) {
                return "instruction " + std::to_string(k) + ": handlers out of balance";
            }
            after = d + 1;
        } else if (i.op == kPopTrap) {
            after = d - i.arg0;
            if (after < 0) {
                return "instruction " + std::to_string(k) + ": removes handlers never set";
            }
        } else if ((i.op == kReturn || i.op == kTailCall) && d != 0) {
            return "instruction " + std::to_string(k) + ": returns with a handler set";
        } else if (i.op == kYield && d != 0) {
            // A foreach over the generator then leaves the VM's handler count
            // off, which fails the same assertion when its caller returns.
            return "instruction " + std::to_string(k) + ": yields with a handler set";
        }
        for (std::int64_t next : Successors(code, static_cast<std::int64_t>(k)).next) {
            if (!reach(next, after)) {
                return "instruction " + std::to_string(next) + ": handlers out of balance";
            }
        }
    }
    return "";
}

}  // namespace

std::string CheckCodeFlow(const std::vector<ScriptInstruction>& code,
                          const FunctionSurroundings& around, bool generator) {
    for (std::size_t k = 0; k < code.size(); ++k) {
        if (code[k].op == kYield && !generator) {
            return "instruction " + std::to_string(k) + ": yields outside a generator";
        }
    }
    std::string why = TrapBalance(code);
    if (!why.empty()) {
        return why;
    }
    const std::int64_t append = FindAppendToNonArray(code, around);
    if (append >= 0) {
        return "instruction " + std::to_string(append) +
               ": appends to a slot that may not hold an array";
    }
    std::size_t slot = 0;
    const std::int64_t early = FindReadBeforeWrite(code, around, &slot);
    if (early >= 0) {
        return "instruction " + std::to_string(early) + ": reads stack slot " +
               std::to_string(slot) + " before anything is written there";
    }
    return "";
}

}  // namespace Sample
