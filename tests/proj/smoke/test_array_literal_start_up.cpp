// The program starts with a main script whose array literals reuse the slot
// of a local that a closure assigns, left open by a throw inside a try or a
// continue or break out of an inner block, with every kind of expression as
// an item (and the smallest such program, a throw then [1 & 3]): the image
// check takes it, each literal holds what the interpreter computes, and the
// run ends normally.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/proj/script/compiled_image.h"
#include "tests/proj/script/image/array_element_shapes.h"
#include "tests/support/demo_run.h"
#include "tests/support/process_runner.h"

namespace {

namespace fs = std::filesystem;

TEST(ArrayLiteralStartUp, EveryElementKindAfterAnOuterLeftOpenStartsAndRuns) {
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "run under xvfb-run";
    qz_test::TempDir work;
    qz_test::TempDir runtime;
    const fs::path dir = work.path();
    qz_test::CopyDemoDataTree(dir);

    // Each case in a function of its own, so that its slots are as in the
    // program alone; the main function calls them in turn.
    std::string source =
        "function Smallest() {"
        "  try { local v = 1; local f = function() { v = 2; }; throw 1; } catch (e) {}"
        "  local a = [1 & 3]; ::r <- a[0] }\n"
        "Smallest(); print(\"smallest: \" + ::r + \"\\n\");\n";
    std::vector<std::string> expected = {"smallest: 1\n"};
    for (const auto& shape : script_test::kArrayElementShapes) {
        for (const auto& element : script_test::kArrayElements) {
            const std::string n = std::to_string(expected.size());
            source += "function Case" + n + "() {" +
                      script_test::ArrayElementProgram(shape, element) + "}\n";
            source +=
                "Case" + n + "(); print(\"array element case " + n + ": \" + ::r + \"\\n\");\n";
            expected.push_back("array element case " + n + ": " + element.value + "\n");
        }
    }
    source += "print(\"array element cases done\\n\");\n";
    for (bool debugInfo : {false, true}) {
        SCOPED_TRACE(debugInfo ? "with line instructions" : "without line instructions");
        const auto image = script_test::CompileImage(source, debugInfo);
        ASSERT_FALSE(image.empty()) << "the script does not compile";
        std::ofstream(dir / "USRDIR/scriptsConv/all.cnut", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        fs::remove_all(dir / "Log");

        qz_test::ChildProcess game;
        ASSERT_TRUE(game.Start({qz_test::ProgramPath()},
                               qz_test::DemoRunEnvironment(runtime.path(), 3), dir.string()));
        const auto status = game.Wait(120000);
        ASSERT_TRUE(status.has_value()) << "the run did not end; stderr:\n" << game.Stderr();
        EXPECT_EQ(0, *status) << game.Stderr();
        const std::string log = qz_test::ReadScriptLog(dir);
        ASSERT_NE(std::string::npos, log.find("array element cases done")) << log << game.Stderr();
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NE(std::string::npos, log.find(expected[k])) << expected[k];
        }
    }
}

}  // namespace
