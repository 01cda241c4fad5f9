// Programs in which the compiler leaves open the outer of a local that a
// closure assigns (a throw inside a try, a continue or break out of an inner
// block) and then builds an array literal in that local's slot, with one
// element expression of each kind. The closure stays in its block, so no
// code can call it: the image check takes all of them, and they run as in
// the interpreter.
#pragma once

#include <string>

namespace script_test {

struct ArrayElementShape {
    const char* name;
    // Code that leaves the outer open; `n` holds 5 and the next local
    // declared after it takes the closed-over local's slot.
    const char* opening;
};

inline const ArrayElementShape kArrayElementShapes[] = {
    {"throw in try",
     "local n = 5;"
     "try { local v = 1; local f = function() { v = 2; }; throw 1; } catch (e) {}"},
    {"continue out of an inner block",
     "local n = 5;"
     "for (local i = 0; i < 3; i++) {"
     "  local v = 1; local f = function() { v = 2; };"
     "  if (i == 0) { local z = 2; continue; } }"
     "local m = 0;"},
    {"break out of an inner block",
     "local n = 5;"
     "for (local i = 0; i < 3; i++) {"
     "  local v = 1; local f = function() { v = 2; };"
     "  if (i == 1) { local z = 2; break; } }"
     "local m = 0;"},
};

struct ArrayElement {
    const char* expression;  // over n (5), the class C, the table t and g()
    const char* value;       // the array's first item as text
};

// Every kind of expression: those that run no script (bitwise operators and
// not, equality, instanceof, in, logical and/or, not) and those that may (a
// metamethod, a member's get, a call).
inline const ArrayElement kArrayElements[] = {
    {"n & 1", "1"},
    {"n | 2", "7"},
    {"n ^ 3", "6"},
    {"n << 1", "10"},
    {"n >> 1", "2"},
    {"n >>> 1", "2"},
    {"~n", "-6"},
    {"n == 1", "false"},
    {"n != 1", "true"},
    {"n instanceof C", "false"},
    {"C() instanceof C", "true"},
    {"\"x\" in t", "true"},
    {"!n", "false"},
    {"n && 3", "3"},
    {"n || 3", "5"},
    {"n + 1", "6"},
    {"n - 1", "4"},
    {"n * 2", "10"},
    {"n / 2", "2"},
    {"n % 3", "2"},
    {"-n", "-5"},
    {"n < 6", "true"},
    {"n >= 6", "false"},
    {"n <=> 4", "1"},
    {"typeof n", "integer"},
    {"t.x", "1"},
    {"t[\"x\"]", "1"},
    {"g()", "4"},
    {"(@(p) p + 1)(n)", "6"},
    {"(clone t).x", "1"},
    {"n++", "5"},
    {"t.x += 2", "3"},
};

// The whole program: what the elements use, the shape, then the literal in
// the reused slot; the root's "r" holds its first item.
inline std::string ArrayElementProgram(const ArrayElementShape& shape, const ArrayElement& e) {
    return std::string("class C {} ::t <- {x = 1}; function g() { return 4 }") + shape.opening +
           "local a = [" + e.expression + ", 0]; ::r <- a[0];";
}

}  // namespace script_test
