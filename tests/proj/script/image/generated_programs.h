// The property behind the image check's tests over random programs: every
// image the command-line compiler writes for a random valid program (every
// other one with line instructions) passes the check, and every
// `runEvery`-th one, run in the script VM, prints what the command-line
// interpreter prints for its source.
#pragma once

#include <gtest/gtest.h>
#include <squirrel.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "proj/script/image/script_image_verifier.h"
#include "tests/proj/script/compiled_image.h"
#include "tests/support/process_runner.h"
#include "tests/support/script_vm_fixture.h"
#include "tests/support/squirrel_program_generator.h"
#include "tests/support/test_seed.h"

namespace script_test {

class GeneratedPrograms : public qz_test_support::ScriptVmFixture {
protected:
    void SetUp() override { OpenScriptVm(nullptr, nullptr); }

    void CheckPrograms(int count, int runEvery, std::uint32_t fixedSeed) {
        const std::uint32_t seed = qz_test::TestSeedOr("generated programs", fixedSeed);
        std::mt19937_64 random(seed);
        qz_test::TempDir dir;
        const std::string source = dir.path() + "/program.nut";
        const std::string image = dir.path() + "/program.cnut";
        const std::string compiler = QZ_SQUIRREL_COMPILER;
        int ran = 0;
        for (int n = 0; n < count; ++n) {
            const std::string program = qz_test::RandomSquirrelProgram(random);
            std::ofstream(source, std::ios::binary) << program;
            int status = -1;
            // Every other image carries line instructions (-d), as debug builds' do.
            const std::string lines = n % 2 != 0 ? " -d" : "";
            const std::string compiled = qz_test::RunCapture(
                compiler + lines + " -o '" + image + "' -c '" + source + "' 2>&1", &status);
            ASSERT_EQ(0, status) << "program " << n << " does not compile: " << compiled << "\n"
                                 << program;
            const Bytes bytes = ReadBytes(image);
            const auto checked = Sample::VerifyScriptImage(bytes.data(), bytes.size());
            ASSERT_TRUE(checked.ok) << "program " << n << ": " << checked.error << "\n" << program;
            if (n % runEvery != 0) {
                continue;
            }
            const std::string expected =
                qz_test::RunCapture(compiler + " '" + source + "' 2>&1", &status);
            ASSERT_EQ(0, status) << program;
            // Every generated program runs to its last line.
            ASSERT_TRUE(expected.size() >= 4 &&
                        expected.compare(expected.size() - 4, 4, "end\n") == 0)
                << "the interpreter stopped early:\n"
                << expected << "\n"
                << program;
            EXPECT_EQ(expected, RunImage(checked.bytes)) << "program " << n << "\n" << program;
            ++ran;
        }
        EXPECT_GT(ran, 0);
    }

private:
    using Bytes = std::vector<std::uint8_t>;

    static std::string& Printed() {
        static std::string printed;
        return printed;
    }

    static void Print(HSQUIRRELVM, const SQChar* format, ...) {
        char text[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        Printed() += text;
    }

    // What the image prints in the script VM, the error it raised last.
    std::string RunImage(const Bytes& bytes) {
        Printed().clear();
        sq_setprintfunc(v, &Print, &Print);
        const SQInteger top = sq_gettop(v);
        if (!script_test::ReadImage(v, bytes)) {
            return "the VM does not read the image";
        }
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse))) {
            sq_getlasterror(v);
            Printed() += "error: " + TopAsText(v);
        }
        sq_settop(v, top);
        return Printed();
    }
};

}  // namespace script_test
