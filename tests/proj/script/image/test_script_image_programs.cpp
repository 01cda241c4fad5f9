// A few hundred random valid programs through the command-line compiler: the
// image check accepts every image but those where a closure that may still
// run could write an array literal's slot while its items run script (it
// prints how many, by shape), and a sample runs in the script VM to the
// interpreter's own output. The seed is fixed unless QZ_TEST_SEED gives one.
#include "tests/proj/script/image/generated_programs.h"

namespace {

using script_test::GeneratedPrograms;

TEST_F(GeneratedPrograms, ImagesWithoutScriptInTheirLiteralsPassAndASampleRunsAsInTheInterpreter) {
    CheckPrograms(300, 10, 20261212);
}

}  // namespace
