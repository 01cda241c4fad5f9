// The image check's appends beside captured slots: array literals built in a
// slot that a nested function captures (now, later or earlier in the
// function) load and run, also where the compiler leaves the outer open and
// the closure that writes it stays in its block, whatever the literal's items
// compute; an append that a closure writing the slot through its open outer
// may reach, or one to a slot holding an integer, is still refused, also
// where the compiler itself leaves the outer open.
#include <gtest/gtest.h>
#include <squirrel.h>

#include <cstring>
#include <string>
#include <vector>

#include "proj/script/image/script_image_verifier.h"
#include "tests/proj/script/compiled_image.h"
#include "tests/proj/script/image/array_element_shapes.h"
#include "tests/proj/script/image/image_bytes.h"
#include "tests/proj/script/script_snippet.h"

namespace {

using script_test::Bytes;
using script_test::CompileImage;
using script_test::Instruction;

constexpr const char* kRefusal = "appends to a slot that may not hold an array";

// More handlers than one 64-bit mask tells apart.
std::string ManyHandlers() {
    std::string out;
    for (int i = 0; i < 70; ++i) {
        out += "try { ::n <- 1 } catch (e) {}";
    }
    return out;
}

// `body` inside handlers nested deeper than the check follows one by one
// (then every handler takes what any instruction leaves open).
std::string DeepInHandlers(const std::string& body) {
    std::string out;
    for (int i = 0; i < 65; ++i) {
        out = "try {" + out;
        out += "} catch (e) {}";
    }
    return out.insert(65 * 5, body);
}

// Runs a checked image in a fresh VM and gives the root's "r" as text (or
// the error the run raised).
std::string RunForR(const Bytes& image) {
    HSQUIRRELVM v = sq_open(256);
    std::string result = "not read";
    if (script_test::ReadImage(v, image)) {
        sq_pushroottable(v);
        if (SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse))) {
            sq_pushroottable(v);
            sq_pushstring(v, "r", -1);
            result = SQ_SUCCEEDED(sq_get(v, -2)) ? script_test::TopAsText(v) : "no r";
        } else {
            sq_getlasterror(v);
            result = "error: " + script_test::TopAsText(v);
        }
    }
    sq_close(v);
    return result;
}

TEST(ScriptImageCaptures, ArrayLiteralsInCapturedSlotsLoadAndRun) {
    struct Case {
        std::string source;
        const char* r;
    };
    const Case cases[] = {
        // The array is made, then a lambda captures its slot.
        {"local names = [\"a\", \"b\"]; local pick = @(i) names[i]; ::r <- pick(1);", "b"},
        // The loop's array literal sits in the slot the later closures capture.
        {"local total = 0; foreach (v in [1, 2, 3]) total += v;"
         "local later = total; local read = @() later;"
         "local add = function(n) { later += n; return later }; ::r <- add(read());",
         "12"},
        {"class Keeper { function Make(a) { local items = [a, a * 2]; return @(i) items[i] } }"
         "::r <- Keeper().Make(5)(1);",
         "10"},
        // A writing closure per pass of a loop over its own array.
        {"local log = []; local count = 0;"
         "for (local i = 0; i < 3; i++) { local arr = [i, count];"
         "  log.append(function() { count += arr.len(); return count }) }"
         "foreach (f in log) f(); ::r <- count;",
         "6"},
        // A continue out of an inner block leaves the loop's outer open (the
        // compiler writes no close there); its closure only reads it.
        {"local fns = []; local g = @() fns.len();"
         "for (local i = 0; i < 3; i++) { local arr = [g(), i]; fns.append(@() arr[1]);"
         "  if (i == 0) { local z = 2; continue; } }"
         "::r <- fns[2]();",
         "2"},
        {"function Gen(n) { for (local i = 0; i < n; i++) {"
         "  local pair = [i, i + 1]; local get = @() pair[1]; yield get(); } }"
         "local s = 0; foreach (v in Gen(3)) s += v; ::r <- s;",
         "6"},
        // The throw leaves the capture open into the handler; it only reads.
        // (y's array reuses x's slot, so the closure counts y's items so far.)
        {"local f = null; try { local pad = 0; local x = [1]; f = @() x.len(); throw 2 }"
         "catch (e) { local y = [f(), e]; ::r <- y[0] + y[1] }",
         "2"},
        {ManyHandlers() +
             "local f = null; try { local pad = 0; local x = [1]; f = @() x.len(); throw 2 }"
             "catch (e) { local y = [f(), e]; ::r <- y[0] + y[1] }",
         "2"},
        {DeepInHandlers(
             "local f = null; try { local pad = 0; local x = [1]; f = @() x.len(); throw 2 }"
             "catch (e) { local y = [f(), e]; ::r <- y[0] + y[1] }"),
         "2"},
        // A closed scope's writing capture: the slot is free again.
        {"local y = 0; { local x = 1; local set = function(v) { x = v; return 0 }; y = set(2) }"
         "local z = [y + 1, (@() 4)(), 3]; ::r <- z[1];",
         "4"},
        // The same past 64 handlers in the function: a handler set after the
        // scope closed does not take its capture.
        {"local y = 0; { local x = 1; local set = function(v) { x = v; return 0 }; y = set(2) }" +
             ManyHandlers() + "local z = [y + 1, (@() 4)(), 3]; ::r <- z[1];",
         "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        for (bool debugInfo : {false, true}) {
            const Bytes image = CompileImage(c.source, debugInfo);
            ASSERT_FALSE(image.empty());
            const auto checked = Sample::VerifyScriptImage(image.data(), image.size());
            ASSERT_TRUE(checked.ok) << checked.error;
            EXPECT_EQ(c.r, RunForR(checked.bytes));
        }
    }
}

// The compiler leaves the closure's outer open after the throw, continue or
// break, and the literal reuses its slot; no code can call the closure (it
// is not stored, passed, returned, captured, nor in scope while a script
// runs), so nothing writes the array's slot, whatever the items run.
TEST(ScriptImageCaptures, LiteralsInTheSlotOfAnUnreachableClosureLoadAndRun) {
    const std::string smallest =
        "try { local v = 1; local f = function() { v = 2; }; throw 1; } catch (e) {}"
        "local a = [1 & 3]; ::r <- a[0];";
    for (bool debugInfo : {false, true}) {
        const Bytes image = CompileImage(smallest, debugInfo);
        ASSERT_FALSE(image.empty());
        const auto checked = Sample::VerifyScriptImage(image.data(), image.size());
        ASSERT_TRUE(checked.ok) << checked.error;
        EXPECT_EQ("1", RunForR(checked.bytes));
    }
    for (const auto& shape : script_test::kArrayElementShapes) {
        for (const auto& element : script_test::kArrayElements) {
            const std::string source = script_test::ArrayElementProgram(shape, element);
            SCOPED_TRACE(source);
            for (bool debugInfo : {false, true}) {
                const Bytes image = CompileImage(source, debugInfo);
                ASSERT_FALSE(image.empty());
                const auto checked = Sample::VerifyScriptImage(image.data(), image.size());
                ASSERT_TRUE(checked.ok) << shape.name << ": " << checked.error;
                EXPECT_EQ(element.value, RunForR(checked.bytes)) << shape.name;
            }
        }
    }
}

// The compiler's own images in which a closure writes a slot through an
// outer left open (a continue out of an inner block, a throw out of the
// scope) while the slot is reused for an array literal whose items may call
// that closure: the interpreter itself crashes on all of them.
TEST(ScriptImageCaptures, CompiledImagesWhoseOpenOuterReachesAnAppendAreRefused) {
    const std::string sources[] = {
        "local fns = []; local g = function() { if (fns.len() > 0) fns[fns.len() - 1](); "
        "return 1 };"
        "for (local i = 0; i < 3; i++) { local arr = [g(), i, i];"
        "  fns.append(function() { arr = 12345 }); if (i == 0) { local z = 2; continue; } }",
        "local f = null;"
        "try { local pad = 0; local x = 1; f = function(v) { x = v; return 0 }; throw 0 }"
        "catch (e) { local y = [f(5), 1, 2] }",
        ManyHandlers() +
            "local f = null;"
            "try { local pad = 0; local x = 1; f = function(v) { x = v; return 0 }; throw 0 }"
            "catch (e) { local y = [f(5), 1, 2] }",
        DeepInHandlers(
            "local f = null;"
            "try { local pad = 0; local x = 1; f = function(v) { x = v; return 0 }; throw 0 }"
            "catch (e) { local y = [f(5), 1, 2] }"),
        // The closure stays a local of its block, but is handed to a call.
        "local keep = []; local n = 2;"
        "try { local v = 1; local f = function() { v = 12345 }; keep.append(f); throw 1 }"
        "catch (e) {}"
        "local a = [n + 1, keep[0](), 3];",
        // Never handed on, but in scope while a call runs: the VM shows it
        // to any script by name (getstackinfos).
        "::stash <- null; function Peek() { ::stash = getstackinfos(2).locals[\"f\"] }"
        "class Num { function _add(o) { ::stash(); return 1 } }"
        "local n = Num();"
        "try { local v = 1; local f = function() { v = 12345 }; Peek(); throw 1 } catch (e) {}"
        "local a = [n + 1, 2, 3];",
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        const Bytes image = CompileImage(source);
        ASSERT_FALSE(image.empty());
        const auto checked = Sample::VerifyScriptImage(image.data(), image.size());
        EXPECT_FALSE(checked.ok);
        EXPECT_NE(std::string::npos, checked.error.find(kRefusal)) << checked.error;
    }
}

// Instruction numbers, as the VM numbers them.
constexpr std::uint8_t kLine = 0x00, kNewObj = 0x21, kAppendArray = 0x22, kClose = 0x3C;

TEST(ScriptImageCaptures, HandMadeAppendsToChangeableSlotsAreRefused) {
    // Main of the first two: x in slot 2, the closure in 3, y's array in 4
    // around a call of the closure (items from slot 5 and the integer 2).
    const char* writes =
        "local x = 1; local set = function(v) { x = v; return 0 }; local y = [set(7), 2];";
    const char* reads =
        "local x = 1; local set = function(v) { local k = x; return v }; local y = [set(7), 2];";
    // y's array moved into x's slot: made after the closure captured it.
    const std::vector<std::pair<Instruction, Instruction>> intoX = {
        {{kNewObj, 4, 2, 0, 1}, {kNewObj, 2, 2, 0, 1}},
        {{kAppendArray, 4, 5, 0, 0}, {kAppendArray, 2, 5, 0, 0}},
        {{kAppendArray, 4, 2, 2, 255}, {kAppendArray, 2, 2, 2, 255}},
    };
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::pair<Instruction, Instruction>> edits;
        bool refused;
    };
    const Case cases[] = {
        {"an array in a slot a called closure may write", writes, intoX, true},
        {"the same where the closure only reads it", reads, intoX, false},
        // Main: x in slot 3 and its closure inside a block closed by
        // CLOSE 3, then z's array in slot 3 around a call.
        {"a writing capture whose scope's close is gone",
         "local y = 0; { local x = 1; local set = function(v) { x = v; return 0 }; y = set(2) }"
         "local z = [y + 1, (@() 4)(), 3];",
         {{{kClose, 0, 3, 0, 0}, {kLine, 0, 3, 0, 0}}},
         true},
        // Main: n (the integer 5) in slot 2, a's array in 3.
        {"an append to a slot holding an integer",
         "local n = 5; local a = [1, n];",
         {{{kAppendArray, 3, 1, 2, 255}, {kAppendArray, 2, 1, 2, 255}},
          {{kAppendArray, 3, 2, 0, 0}, {kAppendArray, 2, 2, 0, 0}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = CompileImage(c.source);
        ASSERT_FALSE(image.empty());
        const auto original = Sample::VerifyScriptImage(image.data(), image.size());
        ASSERT_TRUE(original.ok) << original.error;
        for (const auto& [from, to] : c.edits) {
            ASSERT_TRUE(script_test::RewriteInstruction(image, from, to))
                << "no instruction " << int(from.op) << " " << int(from.arg0) << " " << from.arg1;
        }
        const auto checked = Sample::VerifyScriptImage(image.data(), image.size());
        if (c.refused) {
            EXPECT_FALSE(checked.ok);
            EXPECT_NE(std::string::npos, checked.error.find(kRefusal)) << checked.error;
        } else {
            ASSERT_TRUE(checked.ok) << checked.error;
            EXPECT_EQ("no r", RunForR(checked.bytes));
        }
    }
}

}  // namespace
