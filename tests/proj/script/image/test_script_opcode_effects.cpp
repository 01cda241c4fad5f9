// The image check's opcode table against the VM itself: an expression that
// compiles to one instruction runs on instances whose class has every
// metamethod, each noting that it ran; an instruction the table counts as
// running no script calls none of them, one it counts as running script
// calls one.
#include <gtest/gtest.h>
#include <squirrel.h>

#include <string>

#include "proj/script/image/script_opcode_effects.h"
#include "tests/proj/script/script_snippet.h"

namespace {

using namespace Sample::ScriptOp;

constexpr const char* kClass =
    "class M {"
    "  function _get(k) { ::ran = true; return 1 }"
    "  function _set(k, v) { ::ran = true }"
    "  function _add(o) { ::ran = true; return 1 }"
    "  function _sub(o) { ::ran = true; return 1 }"
    "  function _mul(o) { ::ran = true; return 1 }"
    "  function _div(o) { ::ran = true; return 1 }"
    "  function _modulo(o) { ::ran = true; return 1 }"
    "  function _unm() { ::ran = true; return 1 }"
    "  function _typeof() { ::ran = true; return \"M\" }"
    "  function _cmp(o) { ::ran = true; return 0 }"
    "  function _tostring() { ::ran = true; return \"M\" }"
    "  function _cloned(o) { ::ran = true }"
    "  function _call(...) { ::ran = true; return 1 }"
    "}";

TEST(ScriptOpcodeEffects, TheInstructionsTheTableCallsScriptFreeCallNoMetamethod) {
    struct Case {
        const char* expression;  // over the instances a and b
        std::uint8_t op;         // the instruction it compiles to
    };
    const Case cases[] = {
        {"a == b", kEq},          {"a != b", kNe},
        {"a & b", kBitW},         {"a << b", kBitW},
        {"~a", kBwNot},           {"a instanceof M", kInstanceOf},
        {"\"zz\" in a", kExists}, {"!a", kNot},
        {"a && b", kAnd},         {"a || b", kOr},
        {"a + b", kAdd},          {"a - b", kSub},
        {"a * b", kMul},          {"a / b", kDiv},
        {"a % b", kMod},          {"-a", kNeg},
        {"typeof a", kTypeOf},    {"a < b", kCmp},
        {"a.zz", kGetK},          {"clone a", kClone},
        {"a(1)", kCall},
    };
    HSQUIRRELVM v = sq_open(256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string source = std::string(kClass) +
                                   "local a = M(), b = M(); ::ran <- false;"
                                   "try { local r = " +
                                   c.expression + " } catch (e) {} return ::ran;";
        const auto ran = script_test::RunSnippet(v, source.c_str());
        ASSERT_TRUE(ran.ok) << ran.text;
        Sample::ScriptInstruction i{};
        i.op = c.op;
        EXPECT_EQ(Sample::MayRunScript(i) ? "true" : "false", ran.text);
    }
    sq_close(v);
}

}  // namespace
