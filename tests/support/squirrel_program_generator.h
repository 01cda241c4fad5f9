// Random Squirrel programs for the compiled-image tests: valid source that
// runs to its end without an error and prints what it computes. They mix
// closures and lambdas capturing locals and loop variables (reading them, and
// writing the ones that live as long as their function), nested functions
// with default parameters, foreach over array and table literals, classes
// with methods, generators, try/catch and break/continue out of scopes that
// capture, with array literals all through them, whose items are every kind
// of expression. Some blocks declare a local and a closure assigning it and
// are left by a throw inside a try, or by a break or continue out of an inner
// block (an if or a catch inside a loop), which leaves that local's outer
// open.
#pragma once

#include <random>
#include <set>
#include <string>

namespace qz_test {

struct SquirrelProgram {
    std::string source;
    // Some array literal has an item that may run script code (a call, a
    // get, arithmetic, a comparison, typeof): with an outer left open that a
    // closure which may still run assigns, the image check may refuse it.
    bool literalsRunScript = false;
    // The shapes that left open the outer of a local assigned by a closure
    // that may still run (it was called, or a script ran while it was in
    // scope): "throw in try", "break out of an if", "continue out of a
    // catch" and so on.
    std::set<std::string> openWriters;
    // The same shapes where the closure can no longer run.
    std::set<std::string> silentWriters;
};

// `plainLiterals`: every array literal's items run no script code (numbers,
// locals, bitwise operators, not, and, or, equality, instanceof, in).
SquirrelProgram RandomSquirrelProgram(std::mt19937_64& random, bool plainLiterals = false);

}  // namespace qz_test
