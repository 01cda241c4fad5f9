// Random Squirrel programs for the compiled-image tests: valid source that
// runs to its end without an error and prints what it computes. They mix
// closures and lambdas capturing locals and loop variables (reading them, and
// writing the ones that live as long as their function), nested functions
// with default parameters, foreach over array and table literals, classes
// with methods, generators, try/catch and break/continue out of scopes that
// capture, with array literals all through them.
#pragma once

#include <random>
#include <string>

namespace qz_test {

std::string RandomSquirrelProgram(std::mt19937_64& random);

}  // namespace qz_test
