// The image walk before the VM reads a compiled script: images from the
// build's compiler and the demo pass unchanged, and damaged ones (counts and
// lengths past the end, wrong tags and types, unknown opcodes, stack slots,
// literal, function, outer and default-parameter indexes out of range, jumps
// out of the function, a read of a slot nothing wrote, any truncation) are
// refused with a reason, before the
// VM would have crashed on them; each index limit refuses the first value
// past it and takes the last one inside.
#include "proj/script/image/script_image_verifier.h"

#include <gtest/gtest.h>
#include <squirrel.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "tests/proj/script/compiled_image.h"
#include "tests/proj/script/image/image_bytes.h"

namespace {

using Sample::VerifyScriptImage;
using script_test::Bytes;
using script_test::CompileImage;
using script_test::Find;
using script_test::PutLe;

// The VM reads what the walk passed (a null VM error means it read it).
bool VmReads(const Bytes& image) {
    HSQUIRRELVM v = sq_open(256);
    const bool ok = script_test::ReadImage(v, image);
    sq_close(v);
    return ok;
}

// Main function: "::x <- 0x12345" loads its value with one LOADINT, found by
// its argument; the nested function has one default value.
const char kSource[] =
    "::x <- 0x12345;"
    "function Nested(a, b = 7) { local t = [a, b]; return t.len() }"
    "::y <- Nested(1);";

// As kSource, and the nested function reads two outers (k and m) with one
// GETOUTER each; the call of Nested passes arguments up to main's last stack
// slot. The LOADINT is main's third instruction.
const char kSourceWithOuters[] =
    "::x <- 0x12345;"
    "local k = 5, m = 6;"
    "function Nested(a, b = 7) { local t = [a, b, k, m]; return t.len() }"
    "::y <- Nested(1);";

TEST(ScriptImageVerifier, CompiledImagesPassAndStayReadable) {
    const char* sources[] = {
        kSource,
        kSourceWithOuters,
        "",
        "function Gen() { yield 1; yield 2 } foreach (g in Gen()) ::z <- g;",
        "class A { v = 1; function F(n = 2) { return v + n } } ::a <- A().F();",
        "local n = 0; try { throw 1 } catch (e) { n = e } ::f <- function() { return n };",
        "local t = {a = 1, b = [1, 2.5, \"s\", null, true]}; foreach (k, v in t) ::k <- k;",
        // Array literals around calls, jumps, closures, nested literals and
        // handlers: the append checks must accept every one.
        "local f = function(x) { return x * 2 }; local p = true, q = null;"
        "local n = 0; local keep = function() { n++; return [n] };"
        "local t = [f(1), [2, [3, f(4)]], {a = [5, {b = [6]}]}, p ? [7] : 8, q || [9], p && f(2),"
        "  function() { return [10] }, keep(), n, (function() { try { throw 1 } catch (e) {"
        "  return [e, e + 1] } })(), typeof [], clone [11], -f(3), ::print];"
        "class C { v = [1, 2]; function M() { return [v, this.v.len(), [M]] } }"
        "function G() { local a = [1]; yield [a, 2]; yield 3; local b = [a, 4]; return b "
        "}"
        "foreach (g in G()) ::g <- [g, g];"
        "local i = 0; while (i < 3) { local r = [i++, i > 1 ? [i] : [], f(i)]; if (r.len()) "
        "continue; }",
        // Frames the compiler lays out in other ways: variable arguments,
        // locals declared without a value, switch, lambdas, static and base
        // members, enums and constants, generators resumed by hand.
        "function V(a, ...) { local s = [a]; foreach (i, x in vargv) s.append([i, x]); "
        "  return s } ::v <- V(1, 2, [3]); ::w <- V.acall([this, 4]);"
        "function Later() { local u; local w, x = 2; if (x) u = [x]; return [u, w] } ::l <- "
        "Later();"
        "local c = 2; switch (c) { case 1: ::s <- [1]; break; case 2: { local z = [c]; ::s <- z; }"
        "  default: ::s <- [] } local L = @(x) [x, x * 2]; ::lam <- L(3);"
        "enum E { A = 1, B } const K = 3; ::e <- [E.A, E.B, K];"
        "class B { static S = [1]; function M() { return [1] } }"
        "class D extends B { function M() { local r = base.M(); r.append(S[0]); return r } }"
        "::d <- D().M(); local gen = (function() { local q = [1]; yield q; return [2] })();"
        "::r1 <- resume gen; ::r2 <- resume gen; local tt = {x = 1}; delete tt.x;"
        "::dl <- {a = 1}.setdelegate({b = [2]}); local function Named(p = [1]) { return p }"
        "::nm <- Named();",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        for (bool debugInfo : {false, true}) {
            const Bytes image = CompileImage(source, debugInfo);
            ASSERT_FALSE(image.empty());
            const auto checked = VerifyScriptImage(image.data(), image.size());
            ASSERT_TRUE(checked.ok) << checked.error;
            EXPECT_FALSE(checked.widened);
            // Only the unused high half of an outer's kind may be cleared.
            EXPECT_EQ(image.size(), checked.bytes.size());
            EXPECT_TRUE(VmReads(checked.bytes));
        }
    }
}

TEST(ScriptImageVerifier, DemoImagesPass) {
    for (const char* name : {"all_StartCmd.cnut", "all.cnut"}) {
        SCOPED_TRACE(name);
        const Bytes image =
            script_test::ReadBytes(std::string(QZ_BINARY_DIR) + "/USRDIR/scriptsConv/" + name);
        ASSERT_FALSE(image.empty()) << "the demo data tree is not built";
        const auto checked = VerifyScriptImage(image.data(), image.size());
        EXPECT_TRUE(checked.ok) << checked.error;
    }
}

// The compiler writes a yield inside a try block as it stands; a foreach
// over such a generator leaves the VM's handler count off, and the
// interpreter aborts on an assertion once the caller returns.
TEST(ScriptImageVerifier, YieldsWithAHandlerSetAreRefused) {
    struct Case {
        const char* source;
        bool refused;
    };
    const Case cases[] = {
        {"function G() { try { yield 1 } catch (e) {} } foreach (g in G()) ::z <- g;", true},
        {"function G() { while (true) { try { ::n <- 1; yield ::n } catch (e) { return } } }",
         true},
        {"function G() { try { ::n <- 1 } catch (e) {} yield 1 } foreach (g in G()) ::z <- g;",
         false},
        {"function G() { yield 1; yield 2 } try { foreach (g in G()) ::z <- g } catch (e) {}",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        for (bool debugInfo : {false, true}) {
            const Bytes image = CompileImage(c.source, debugInfo);
            ASSERT_FALSE(image.empty());
            const auto checked = VerifyScriptImage(image.data(), image.size());
            if (c.refused) {
                EXPECT_FALSE(checked.ok);
                EXPECT_NE(std::string::npos, checked.error.find("yields with a handler set"))
                    << checked.error;
            } else {
                ASSERT_TRUE(checked.ok) << checked.error;
                EXPECT_TRUE(VmReads(checked.bytes));
            }
        }
    }
}

TEST(ScriptImageVerifier, EveryTruncationIsRefused) {
    const Bytes image = CompileImage(kSource);
    const auto whole = VerifyScriptImage(image.data(), image.size());
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(image, whole.bytes);
    for (std::size_t size = 0; size < image.size(); ++size) {
        const auto checked = VerifyScriptImage(image.data(), size);
        ASSERT_FALSE(checked.ok) << "accepted the first " << size << " bytes of " << image.size();
        ASSERT_FALSE(checked.error.empty());
    }
}

std::int64_t GetLe(const Bytes& image, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | image[at + i];
    }
    return std::int64_t(v);
}

// Where the damage goes in kSource's image, and main's counts there.
struct Spots {
    std::size_t sourceLength;  // the source name's length
    std::size_t counts;        // main's eight counts
    std::size_t op;            // main's LOADINT opcode byte (arg1 is the 4 bytes before)
    std::size_t defaults;      // Nested's default-parameter slot
    std::size_t getOuter;      // Nested's GETOUTER of outer 0, its opcode byte
    std::size_t call;          // main's CALL opcode byte
    std::size_t stackSize;     // main's stack size
    std::int64_t stack, literals, functions, instructions;
};

// The LOADINT's place among main's instructions.
constexpr std::int64_t kLoadIntIndex = 2;

// Turns main's LOADINT into `op` with argument `arg1`.
void Rewrite(Bytes& b, const Spots& s, std::uint8_t op, std::int64_t arg1) {
    b[s.op] = op;
    PutLe(b, s.op - 4, std::uint64_t(arg1), 4);
}

// Turns main's LOADINT into a jump to instruction `target`.
void JumpTo(Bytes& b, const Spots& s, std::int64_t target) {
    Rewrite(b, s, 0x1C, target - (kLoadIntIndex + 1));
}

TEST(ScriptImageVerifier, DamagedImagesAreRefusedWithTheReason) {
    const Bytes good = CompileImage(kSourceWithOuters);
    Spots spots{};
    // Header 18, "TRAP", source name "test.nut" (4 + 8 + 8), name "main"
    // (4 + 8 + 4), "TRAP", then the eight counts.
    spots.sourceLength = 18 + 4 + 4;
    spots.counts = 18 + 4 + 20 + 16 + 4;
    const std::size_t loadInt = Find(good, {0x45, 0x23, 0x01, 0x00, 0x02});
    ASSERT_NE(std::string::npos, loadInt);
    spots.op = loadInt + 4;
    // The instructions section's tag, then two instructions before it.
    ASSERT_EQ(0, std::memcmp(&good[loadInt - 8 * kLoadIntIndex - 4], "TRAP", 4));
    // The nested function's default value: "TRAP", the slot, "TRAP".
    spots.defaults = std::string::npos;
    for (std::size_t at = 0; at + 16 <= good.size(); ++at) {
        if (std::memcmp(&good[at], "TRAP", 4) == 0 && std::memcmp(&good[at + 12], "TRAP", 4) == 0 &&
            good[at + 4] < 16 &&
            std::all_of(&good[at + 5], &good[at + 12], [](auto b) { return b == 0; })) {
            spots.defaults = at + 4;
        }
    }
    ASSERT_NE(std::string::npos, spots.defaults);
    // GETOUTER of outer 0 into slot 4; CALL of slot 6 with 2 arguments from 7.
    const std::size_t getOuter = Find(good, {0, 0, 0, 0, 0x20, 4, 0, 0});
    ASSERT_NE(std::string::npos, getOuter);
    spots.getOuter = getOuter + 4;
    const std::size_t call = Find(good, {6, 0, 0, 0, 0x06, 6, 7, 2});
    ASSERT_NE(std::string::npos, call);
    spots.call = call + 4;
    // Main's stack size, generator flag and variable-parameters flag close
    // the function, then the stream's tail.
    spots.stackSize = good.size() - 4 - 8 - 1 - 8;
    spots.stack = GetLe(good, spots.stackSize, 8);
    spots.literals = GetLe(good, spots.counts, 8);
    spots.instructions = GetLe(good, spots.counts + 6 * 8, 8);
    spots.functions = GetLe(good, spots.counts + 7 * 8, 8);
    ASSERT_EQ(7 + 2, spots.stack) << "the call no longer ends at main's last slot";

    struct Case {
        const char* what;
        void (*damage)(Bytes&, const Spots&);
        const char* reason;  // nullptr: the image is accepted
    };
    const Case cases[] = {
        {"a literal count of billions",
         [](Bytes& b, const Spots& s) { PutLe(b, s.counts, 3000000000ull, 8); },
         "literal count 3000000000 exceeds the"},
        {"a negative instruction count",
         [](Bytes& b, const Spots& s) { PutLe(b, s.counts + 6 * 8, ~0ull, 8); },
         "instruction count -1 exceeds the"},
        {"a string past the end",
         [](Bytes& b, const Spots& s) { PutLe(b, s.sourceLength, 1u << 20, 8); },
         "source name: string length 1048576 exceeds the"},
        {"a wrong tag", [](Bytes& b, const Spots&) { b[18] ^= 0x20; }, "expected the function tag"},
        {"an unknown object type",
         [](Bytes& b, const Spots& s) { PutLe(b, s.sourceLength - 4, OT_TABLE, 4); },
         "source name: unexpected object type"},
        {"a flipped opcode", [](Bytes& b, const Spots& s) { b[s.op] = 0xEE; }, "unknown opcode"},
        {"a stack slot past the stack size", [](Bytes& b, const Spots& s) { b[s.op + 1] = 200; },
         "stack slot 200 is past the stack size"},
        {"a stack slot equal to the stack size",
         [](Bytes& b, const Spots& s) { b[s.op + 1] = std::uint8_t(s.stack); },
         "stack slot (\\d+) is past the stack size \\1$"},
        // The NEWSLOT after the LOADINT reads what it writes.
        {"a stack slot one below the stack size",
         [](Bytes& b, const Spots& s) {
             b[s.op + 1] = std::uint8_t(s.stack - 1);
             b[s.op + 8 + 3] = std::uint8_t(s.stack - 1);
         },
         nullptr},
        {"a read of a slot nothing wrote",
         [](Bytes& b, const Spots& s) { b[s.op + 1] = std::uint8_t(s.stack - 1); },
         "instruction 3: reads stack slot 4 before anything is written there"},
        {"a jump out of the function",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x1C;  // the LOADINT becomes a jump by 0x12345
         },
         "leaves the function"},
        {"a backward jump before the start",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x1C;
             PutLe(b, s.op - 4, std::uint32_t(-100), 4);
         },
         "jump to -"},
        {"a jump to just past the last instruction",
         [](Bytes& b, const Spots& s) { JumpTo(b, s, s.instructions); },
         "jump to \\d+ leaves the function"},
        {"a jump to the last instruction",
         [](Bytes& b, const Spots& s) { JumpTo(b, s, s.instructions - 1); }, nullptr},
        {"a jump to just before the first instruction",
         [](Bytes& b, const Spots& s) { JumpTo(b, s, -1); }, "jump to -1 leaves the function"},
        {"a jump to the first instruction", [](Bytes& b, const Spots& s) { JumpTo(b, s, 0); },
         nullptr},
        {"a literal index out of range",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x01;  // LOAD literal 0x12345
         },
         "literal 74565 of"},
        {"a literal index equal to the literal count",
         [](Bytes& b, const Spots& s) { Rewrite(b, s, 0x01, s.literals); },
         "literal (\\d+) of \\1$"},
        {"the last literal", [](Bytes& b, const Spots& s) { Rewrite(b, s, 0x01, s.literals - 1); },
         nullptr},
        {"a function index out of range",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x30;  // CLOSURE of function 0x12345
         },
         "function 74565 of 1"},
        {"a function index equal to the function count",
         [](Bytes& b, const Spots& s) { Rewrite(b, s, 0x30, s.functions); },
         "function (\\d+) of \\1$"},
        // Its default value then comes from a slot written before.
        {"the last function",
         [](Bytes& b, const Spots& s) {
             Rewrite(b, s, 0x30, s.functions - 1);
             PutLe(b, s.defaults, 3, 8);
         },
         nullptr},
        {"an outer index out of range",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x20;  // GETOUTER 0x12345 in a function without outers
         },
         "outer 74565 of 0"},
        {"an outer index equal to the outer count",
         [](Bytes& b, const Spots& s) { PutLe(b, s.getOuter - 4, 2, 4); }, "outer 2 of 2$"},
        {"the last outer", [](Bytes& b, const Spots& s) { PutLe(b, s.getOuter - 4, 1, 4); },
         nullptr},
        {"call arguments one past the stack size",
         [](Bytes& b, const Spots& s) { b[s.call + 3] += 1; },
         "call arguments 7\\+3 past the stack size 9$"},
        {"call arguments ending at the stack size",
         [](Bytes& b, const Spots& s) {
             b[s.call + 2] -= 1;
             b[s.call + 3] += 1;
         },
         nullptr},
        {"a foreach follow-up without its foreach",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x34;  // POSTFOREACH trusts its slot to hold a generator
             PutLe(b, s.op - 4, 1, 4);
         },
         "a foreach follow-up out of place"},
        {"an append to a slot that holds no array",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x22;  // APPENDARRAY of an integer to whatever slot 0 holds
             b[s.op + 1] = 0;
             b[s.op + 2] = 2;
         },
         "appends to a slot that may not hold an array"},
        {"a return with an exception handler still set",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x37;  // PUSHTRAP with its handler on the next instruction
             PutLe(b, s.op - 4, 0, 4);
         },
         "handlers out of balance|returns with a handler set"},
        {"a yield outside a generator",
         [](Bytes& b, const Spots& s) {
             b[s.op] = 0x31;
             PutLe(b, s.op - 4, 0, 4);
         },
         "yields outside a generator"},
        {"a default-parameter slot out of range",
         [](Bytes& b, const Spots& s) { PutLe(b, s.defaults, 250, 8); },
         "a nested function captures a slot or outer it does not have"},
        {"a default-parameter slot equal to the stack size",
         [](Bytes& b, const Spots& s) { PutLe(b, s.defaults, std::uint64_t(s.stack), 8); },
         "a nested function captures a slot or outer it does not have"},
        // The LOADINT of the default value (main's eighth instruction)
        // writes that slot instead.
        {"a default-parameter slot one below the stack size",
         [](Bytes& b, const Spots& s) {
             PutLe(b, s.defaults, std::uint64_t(s.stack - 1), 8);
             b[s.op + 5 * 8 + 1] = std::uint8_t(s.stack - 1);
         },
         nullptr},
        {"a stack size of zero", [](Bytes& b, const Spots& s) { PutLe(b, s.stackSize, 0, 8); },
         "stack size 0 for"},
        {"the largest stack size", [](Bytes& b, const Spots& s) { PutLe(b, s.stackSize, 256, 8); },
         nullptr},
        {"one past the largest stack size",
         [](Bytes& b, const Spots& s) { PutLe(b, s.stackSize, 257, 8); }, "stack size 257 for"},
        {"a missing tail", [](Bytes& b, const Spots&) { b[b.size() - 1] = 'X'; },
         "expected the stream tail tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = good;
        c.damage(image, spots);
        ASSERT_NE(good, image) << "the damage changed nothing";
        const auto checked = VerifyScriptImage(image.data(), image.size());
        if (c.reason == nullptr) {
            EXPECT_TRUE(checked.ok) << checked.error;
            EXPECT_TRUE(checked.ok && VmReads(checked.bytes));
            continue;
        }
        EXPECT_FALSE(checked.ok);
        EXPECT_NE(std::string::npos, checked.error.find("damaged at byte")) << checked.error;
        EXPECT_TRUE(std::regex_search(checked.error, std::regex(c.reason))) << checked.error;
    }
}

// Every single-byte change either is refused or gives an image the VM reads;
// under the sanitizers that also shows the walk itself stays in bounds.
TEST(ScriptImageVerifier, AnyChangedByteIsRefusedOrReadableByTheVm) {
    const Bytes good = CompileImage(kSource);
    int refused = 0;
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes image = good;
            image[at] ^= flip;
            const auto checked = VerifyScriptImage(image.data(), image.size());
            if (!checked.ok) {
                ++refused;
                continue;
            }
            ASSERT_TRUE(VmReads(checked.bytes)) << "byte " << at << " ^ " << int(flip);
        }
    }
    EXPECT_GT(refused, int(good.size()));
}

// Runs the image in a fresh VM in a child process: the signal that ended it,
// or 0. A run still going after 200 ms is stopped with SIGALRM (a damaged
// jump may loop forever; that is the runaway-script watchdog's business).
int RunInChild(const Bytes& image) {
    const pid_t child = fork();
    if (child == 0) {
        itimerval limit{};
        limit.it_value.tv_usec = 200000;
        setitimer(ITIMER_REAL, &limit, nullptr);
        HSQUIRRELVM v = sq_open(1024);
        Bytes copy = image;
        struct Reader {
            Bytes* bytes;
            std::size_t at = 0;
        } reader{&copy};
        auto read = [](SQUserPointer user, SQUserPointer dest, SQInteger size) -> SQInteger {
            auto* r = static_cast<Reader*>(user);
            const std::size_t n = std::min<std::size_t>(size, r->bytes->size() - r->at);
            if (n == 0) {
                return -1;
            }
            std::memcpy(dest, r->bytes->data() + r->at, n);
            r->at += n;
            return SQInteger(n);
        };
        if (SQ_SUCCEEDED(sq_readclosure(v, read, &reader))) {
            sq_pushroottable(v);
            sq_call(v, 1, SQFalse, SQFalse);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(ScriptImageVerifier, AcceptedChangedImagesRunWithoutCrashingTheVm) {
    const Bytes good = CompileImage(
        "function G(n) { for (local i = 0; i < n; i++) yield [i, i * 2]; }"
        "local total = 0; foreach (p in G(3)) total += p[1];"
        "local f = function(x = 2) { return total * x }; local t = {a = [f(), f(3)]};"
        "try { throw [t.a[0]] } catch (e) { total = e[0] } ::result <- total;");
    ASSERT_FALSE(good.empty());
    int ran = 0;
    for (std::size_t at = 18; at < good.size(); ++at) {
        for (std::uint8_t flip : {0x01, 0x10, 0x80}) {
            Bytes image = good;
            image[at] ^= flip;
            const auto checked = VerifyScriptImage(image.data(), image.size());
            if (!checked.ok) {
                continue;
            }
            ++ran;
            const int signal = RunInChild(checked.bytes);
            ASSERT_TRUE(signal == 0 || signal == SIGALRM)
                << "signal " << signal << " with byte " << at << " ^ " << int(flip);
        }
    }
    EXPECT_GT(ran, 100);
}

}  // namespace
