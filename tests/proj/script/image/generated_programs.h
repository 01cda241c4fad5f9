// The property behind the image check's tests over random programs: the
// check refuses an image the command-line compiler writes for a random valid
// program (every other one with line instructions) only when the program
// left open the outer of a local assigned by a closure that may still run and
// one of its array literals has an item that may run script; so never one
// whose literals run no script (half the programs are written so). Every
// `runEvery`-th image taken, run in the script VM, prints what the
// command-line interpreter prints for its source. The run prints how many
// programs were refused, by the shape that left the outer open.
#pragma once

#include <gtest/gtest.h>
#include <squirrel.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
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
        int ran = 0, plainPrograms = 0, plainRefusable = 0, refused = 0;
        std::map<std::string, int> written, refusedBy;
        for (int n = 0; n < count; ++n) {
            // Plain literals in pairs, so that both kinds of image see them.
            const bool plain = (n / 2) % 2 == 1;
            const qz_test::SquirrelProgram generated =
                qz_test::RandomSquirrelProgram(random, plain);
            const std::string& program = generated.source;
            ASSERT_FALSE(plain && generated.literalsRunScript) << program;
            plainPrograms += !generated.literalsRunScript;
            plainRefusable += !generated.literalsRunScript && !generated.openWriters.empty();
            for (const auto& shapes : {generated.openWriters, generated.silentWriters}) {
                for (const std::string& shape : shapes) {
                    ++written[shape];
                }
            }
            std::ofstream(source, std::ios::binary | std::ios::trunc) << program;
            int status = -1;
            // Every other image carries line instructions (-d), as debug builds' do.
            const std::string lines = n % 2 != 0 ? " -d" : "";
            const std::string compiled = qz_test::RunCapture(
                compiler + lines + " -o '" + image + "' -c '" + source + "' 2>&1", &status);
            ASSERT_EQ(0, status) << "program " << n << " does not compile: " << compiled << "\n"
                                 << program;
            const Bytes bytes = ReadBytes(image);
            const auto checked = Sample::VerifyScriptImage(bytes.data(), bytes.size());
            if (!checked.ok) {
                // Only a closure that may still run, writing a literal's
                // slot while its items run script, may be refused.
                ASSERT_TRUE(generated.literalsRunScript && !generated.openWriters.empty())
                    << "program " << n << " (seed " << seed << "): " << checked.error << "\n"
                    << program;
                ++refused;
                for (const std::string& shape : generated.openWriters) {
                    ++refusedBy[shape];
                }
                continue;
            }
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
        // The programs the property is about were written.
        EXPECT_GT(plainRefusable, 0);
        std::string report = "generated programs (seed " + std::to_string(seed) +
                             "): " + std::to_string(count) + ", refused " +
                             std::to_string(refused) + "; literals running no script in " +
                             std::to_string(plainPrograms) + ", " + std::to_string(plainRefusable) +
                             " of them with a closure that may still run, none refused\n";
        for (const auto& [shape, programs] : written) {
            report += "  " + shape + ": written in " + std::to_string(programs) +
                      ", refused with a closure that may still run " +
                      std::to_string(refusedBy[shape]) + "\n";
        }
        std::printf("%s", report.c_str());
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
