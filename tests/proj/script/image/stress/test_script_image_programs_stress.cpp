// Thousands of random valid programs through the command-line compiler: the
// image check accepts every image, and a sample runs in the script VM to the
// interpreter's own output. The seed is fixed unless QZ_TEST_SEED gives one.
#include "tests/proj/script/image/generated_programs.h"

namespace {

using script_test::GeneratedPrograms;

TEST_F(GeneratedPrograms, ThousandsOfCompiledImagesPassAndASampleRunsAsInTheInterpreter) {
    CheckPrograms(5000, 20, 4111);
}

}  // namespace
