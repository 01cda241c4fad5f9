// The script host over a real file manager and engine allocator: start-up
// images, SQUpdate each frame, SQ_Include once, SQ_Reload every time, the
// image reader, the VM's memory through the engine allocator, the ways a bad
// start ends, and the script API's list of functions against what it binds.
#include "proj/script/host/squirrel_task.h"

#include <gtest/gtest.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <sqstdsystem.h>
#include <squirrel.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "proj/nodes/sq_material.h"
#include "proj/script/api/script_api.h"
#include "proj/script/bind/script_function_table.h"
#include "proj/script/host/sq_allocator.h"
#include "proj/script/host/sq_error_handler.h"
#include "proj/script/host/sq_print_call_stack.h"
#include "proj/win/game_control.h"
#include "qzware/common/qz_mem.h"
#include "qzware/win/file/qz_file_manager.h"
#include "tests/proj/script/compiled_image.h"

namespace {

namespace fs = std::filesystem;
using Sample::CSquirrelTask;

using script_test::CompileImage;

void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
void WriteText(const fs::path& p, const std::string& text) {
    WriteFile(p, std::vector<std::uint8_t>(text.begin(), text.end()));
}
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts what the VM asks of the hook, passing it on to the engine allocator.
class CountingAllocator final : public Sample::SQAllocator {
public:
    void* Malloc(std::uint32_t size) override {
        ++calls;
        return Sample::GetSqAllocator().Malloc(size);
    }
    void* Realloc(void* p, std::uint32_t o, std::uint32_t n) override {
        ++calls;
        return Sample::GetSqAllocator().Realloc(p, o, n);
    }
    void Free(void* p, std::uint32_t size) override {
        ++calls;
        Sample::GetSqAllocator().Free(p, size);
    }
    int calls = 0;
};

// The names of the functions (script or native) in the root table of `v`.
std::set<std::string> RootFunctionNames(HSQUIRRELVM v) {
    std::set<std::string> names;
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2))) {
        const SQChar* key = nullptr;
        SQObjectType type = sq_gettype(v, -1);
        if ((type == OT_NATIVECLOSURE || type == OT_CLOSURE) &&
            SQ_SUCCEEDED(sq_getstring(v, -2, &key))) {
            names.insert(key);
        }
        sq_pop(v, 2);
    }
    sq_settop(v, top);
    return names;
}

// Squirrel's own global functions: the base library's and every standard
// library's, whichever of them the host registers.
std::set<std::string> SquirrelBuiltInNames() {
    HSQUIRRELVM v = sq_open(1024);
    sq_pushroottable(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sqstd_register_bloblib(v);
    sqstd_register_iolib(v);
    sqstd_register_systemlib(v);
    sq_pop(v, 1);
    std::set<std::string> names = RootFunctionNames(v);
    sq_close(v);
    return names;
}

class SquirrelTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QzMemManagerExists()) {
            ASSERT_TRUE(QzMemManagerCreate());
        }
    }
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        oldDir = fs::current_path();
        char tmpl[] = "/tmp/sqtaskXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        fs::current_path(dir);
        // The log reopens in this test's folder.
        Sample::GetSqLog().Close();
        files = new QZW::Win::CQzFileManager("USRDIR");
    }
    void TearDown() override {
        delete files;
        Sample::GetSqLog().Close();
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }
    void Images(const std::string& startCmd, const std::string& all) {
        WriteFile(dir / "USRDIR/scriptsConv/all_StartCmd.cnut", CompileImage(startCmd));
        WriteFile(dir / "USRDIR/scriptsConv/all.cnut", CompileImage(all));
    }
    CSquirrelTask* Boot() {
        return new CSquirrelTask(nullptr, &Sample::Win::CGameControl::GetInstance());
    }
    static SQInteger RootInt(HSQUIRRELVM v, const char* name) {
        SQInteger top = sq_gettop(v);
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        SQInteger out = -999;
        if (SQ_SUCCEEDED(sq_get(v, -2))) {
            sq_getinteger(v, -1, &out);
        }
        sq_settop(v, top);
        return out;
    }
    static bool RootBool(HSQUIRRELVM v, const char* name) {
        SQInteger top = sq_gettop(v);
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        SQBool out = SQFalse;
        bool found = SQ_SUCCEEDED(sq_get(v, -2)) && sq_gettype(v, -1) == OT_BOOL;
        EXPECT_TRUE(found) << name << " is not a bool";
        if (found) {
            sq_getbool(v, -1, &out);
        }
        sq_settop(v, top);
        return out != SQFalse;
    }
    // The log file of this test's folder (a death test's child wrote it, so
    // this process may never have opened it).
    std::string Log() {
        std::string text;
        if (fs::exists(dir / "Log")) {
            for (const auto& e : fs::directory_iterator(dir / "Log")) {
                text += ReadAll(e.path());
            }
        }
        return text;
    }

    fs::path oldDir;
    fs::path dir;
    QZW::Win::CQzFileManager* files = nullptr;
};

TEST(ReadScriptBuffer, HandsOutChunksThenEnds) {
    std::uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CSquirrelTask::ReadState s{data, 10, 0};
    std::uint8_t out[4];
    const SQInteger expected[] = {4, 4, 2, -1, -1};
    std::vector<std::uint8_t> got;
    for (SQInteger want : expected) {
        SQInteger n = CSquirrelTask::ReadScriptBuffer(&s, out, 4);
        EXPECT_EQ(want, n);
        for (SQInteger i = 0; i < n; ++i) {
            got.push_back(out[i]);
        }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 10), got);
}

TEST_F(SquirrelTaskTest, RunsBothImagesThenSQUpdateEveryFrameWithBalancedStack) {
    Images("::order <- \"start\"; ::frames <- 0;",
           "::order += \",all\"; function SQUpdate() { ::frames++; if (frames % 500 == 0) "
           "print(\"frame \" + frames + \"\\n\") }");
    CSquirrelTask* task = Boot();
    ASSERT_TRUE(task->loaded);
    EXPECT_EQ("CSquirrelTask", task->name);
    HSQUIRRELVM v = task->vm;
    EXPECT_EQ(v, Sample::GetSquirrelVM());
    EXPECT_EQ(1, sq_gettop(v));  // the root table only
    for (int i = 0; i < 1000; ++i) {
        task->Update();
    }
    EXPECT_EQ(1000, RootInt(v, "frames"));
    EXPECT_EQ(1, sq_gettop(v));
    EXPECT_EQ("frame 500\nframe 1000\n", Log());
    delete task;
    EXPECT_EQ(nullptr, Sample::GetSquirrelVM());
    EXPECT_EQ(nullptr, Sample::GetSquirrelTask());
}

// The list of the script API's functions is the whole of it: every global
// function the host's VM holds beside Squirrel's own is listed, every listed
// one is bound, once, and declares its parameter count to the VM as its
// entry says.
TEST_F(SquirrelTaskTest, TheScriptApiListNamesEveryGlobalFunctionTheHostBinds) {
    const std::set<std::string> builtIns = SquirrelBuiltInNames();
    ASSERT_TRUE(builtIns.count("print") && builtIns.count("sqrt")) << "no built-ins read";
    Images("", "");
    CSquirrelTask* task = Boot();
    ASSERT_TRUE(task->loaded);
    HSQUIRRELVM v = task->vm;
    const std::set<std::string> bound = RootFunctionNames(v);

    std::map<std::string, Sample::ScriptFunction> listed;
    for (const Sample::ScriptFunction& f : Sample::AllScriptApiFunctions()) {
        EXPECT_TRUE(listed.emplace(f.name, f).second) << f.name << " is listed twice";
    }
    for (const std::string& name : bound) {
        EXPECT_TRUE(builtIns.count(name) || listed.count(name))
            << name << " is bound but not listed";
    }
    for (const auto& [name, f] : listed) {
        if (!bound.count(name)) {
            ADD_FAILURE() << name << " is listed but not bound";
            continue;
        }
        SQInteger top = sq_gettop(v);
        sq_pushroottable(v);
        sq_pushstring(v, f.name, -1);
        SQUnsignedInteger params = 0, free = 0;
        EXPECT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)) &&
                    SQ_SUCCEEDED(sq_getclosureinfo(v, -1, &params, &free)))
            << name;
        const SQInteger declared = f.declareParameters ? f.parameters + 1 : 0;
        EXPECT_EQ(static_cast<SQUnsignedInteger>(declared), params)
            << name << ": the count declared to the VM";
        sq_settop(v, top);
    }
    delete task;
}

TEST_F(SquirrelTaskTest, TheHostFreesTheMaterialInfoTableWhenItEnds) {
    Images("SQ_SetMaterialInfo(\"stone\", SqMaterialInfo())", "");
    CSquirrelTask* task = Boot();
    ASSERT_TRUE(task->loaded);
    EXPECT_NE(nullptr, QZW::FindSqMaterialInfo("stone"));
    delete task;
    EXPECT_EQ(nullptr, QZW::FindSqMaterialInfo("stone"));
}

TEST_F(SquirrelTaskTest, SQUpdateAbsentOrNotAFunctionIsSkipped) {
    const char* cases[] = {"::x <- 1", "::SQUpdate <- 5", "::SQUpdate <- \"SQUpdate\""};
    for (const char* all : cases) {
        SCOPED_TRACE(all);
        Images("", all);
        CSquirrelTask* task = Boot();
        for (int i = 0; i < 3; ++i) {
            task->Update();
        }
        EXPECT_EQ(1, sq_gettop(task->vm));
        EXPECT_TRUE(sq_isnull(task->FindRootFunction("SQUpdate")));
        delete task;
    }
}

TEST_F(SquirrelTaskTest, IncludeRunsEachNameOnceAndRetriesAMissingOne) {
    WriteText(dir / "USRDIR/scripts/inc.nut",
              "::runs <- (\"runs\" in getroottable()) ? runs + 1 : 1;");
    Images("",
           "::a <- SQ_Include(\"inc.nut\"); ::b <- SQ_Include(\"inc.nut\");"
           "::c <- SQ_Include(\"late.nut\");");
    CSquirrelTask* task = Boot();
    HSQUIRRELVM v = task->vm;
    EXPECT_TRUE(RootBool(v, "a"));
    EXPECT_TRUE(RootBool(v, "b")) << "an included name answers true again";
    EXPECT_FALSE(RootBool(v, "c"));
    EXPECT_EQ(1, RootInt(v, "runs"));
    EXPECT_TRUE(task->Include("inc.nut"));
    EXPECT_EQ(1, RootInt(v, "runs"));
    // The missing name was not recorded: once the file exists it runs.
    WriteText(dir / "USRDIR/scripts/late.nut", "::late <- 7;");
    EXPECT_TRUE(task->Include("late.nut"));
    EXPECT_EQ(7, RootInt(v, "late"));
    EXPECT_EQ(1, sq_gettop(v));
    delete task;
}

TEST_F(SquirrelTaskTest, IncludedScriptThatFailsEndsTheProgramWithItsReport) {
    struct {
        const char* what;
        const char* source;
        const char* stderrText;
        const char* logText;
    } cases[] = {
        {"compile error", "local x = ;", "scripts/bad.nut does not compile",
         "scripts/bad.nut line = (1) column = ("},
        {"runtime error", "throw \"bad include\"", "script error: bad include",
         "\nAN ERROR HAS OCCURED [bad include]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(dir / "USRDIR/scripts/bad.nut", c.source);
        Images("", "SQ_Include(\"bad.nut\")");
        EXPECT_DEATH(Boot(), c.stderrText);
        EXPECT_NE(std::string::npos, Log().find(c.logText)) << Log();
        fs::remove_all(dir / "Log");
    }
}

// A file manager whose synchronous source read fails with an exception.
class ThrowingFiles final : public QZW::Win::CQzFileManager {
public:
    ThrowingFiles() : CQzFileManager("USRDIR") {}
    void* LoadFileAligned8(const std::string& path) override {
        throw std::runtime_error("disk gone reading " + path);
    }
};

TEST_F(SquirrelTaskTest, ExceptionDuringStartUpEndsTheProgramWithTheCallStack) {
    Images("", "function Boot() { SQ_Include(\"inc.nut\") } Boot()");
    EXPECT_DEATH(
        {
            ThrowingFiles throwing;
            Boot();
        },
        "start-up failed: disk gone reading scripts/inc.nut");
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("\nCALLSTACK\n")) << log;
    EXPECT_NE(std::string::npos, log.find("*FUNCTION [Boot()] test.nut line [1]")) << log;
    EXPECT_NE(std::string::npos, log.find("start-up failed: disk gone reading scripts/inc.nut"))
        << log;
}

TEST_F(SquirrelTaskTest, ReloadRunsTheSourceOnEveryCallAndEndsTheProgramWhenMissing) {
    WriteText(dir / "USRDIR/scripts/re.nut",
              "::runs <- (\"runs\" in getroottable()) ? runs + 1 : 1;");
    Images("", "::a <- SQ_Reload(\"re.nut\"); ::b <- SQ_Reload(\"re.nut\");");
    CSquirrelTask* task = Boot();
    HSQUIRRELVM v = task->vm;
    EXPECT_EQ(1, RootInt(v, "a"));
    EXPECT_EQ(1, RootInt(v, "b"));
    EXPECT_EQ(2, RootInt(v, "runs"));
    EXPECT_EQ(1, sq_gettop(v));
    delete task;

    Images("", "SQ_Reload(\"gone.nut\")");
    EXPECT_DEATH(Boot(), "SQ_Reload: cannot read USRDIR/scripts/gone.nut");
}

TEST_F(SquirrelTaskTest, VmMemoryGoesThroughTheHookToTheEngineAllocator) {
    Images("", "");
    delete Boot();  // leaves the host's hook in place
    CountingAllocator counting;
    Sample::SetSqAllocatorHook(&counting);
    HSQUIRRELVM v = sq_open(1024);
    sq_close(v);
    Sample::SetSqAllocatorHook(&Sample::GetSqAllocator());
    EXPECT_GT(counting.calls, 10);

    Sample::SQAllocatorImpl& a = Sample::GetSqAllocator();
    auto* p = static_cast<std::uint8_t*>(a.Malloc(100));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 100; ++i) {
        p[i] = static_cast<std::uint8_t>(i);
    }
    auto* shrunk = static_cast<std::uint8_t*>(a.Realloc(p, 100, 40));
    ASSERT_NE(nullptr, shrunk);
    EXPECT_NE(p, shrunk);
    auto* grown = static_cast<std::uint8_t*>(a.Realloc(shrunk, 40, 100));
    ASSERT_NE(nullptr, grown);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(i, grown[i]);
    }
    a.Free(grown, 100);
    void* fresh = a.Realloc(nullptr, 0, 24);
    EXPECT_NE(nullptr, fresh);
    a.Free(fresh, 24);
}

TEST_F(SquirrelTaskTest, ScriptThatFillsTheHeapEndsWithAReportNotASignal) {
    struct {
        const char* what;
        const char* all;
    } cases[] = {
        {"growing arrays", "local keep = []; while (true) keep.push(array(1000, 0));"},
        {"doubling strings", "local s = \"x\"; while (true) s = s + s;"},
        // Each level keeps a block alive, so the heap fills within seconds.
        {"deep recursion",
         "function Deeper(n) { local keep = array(4000, n); return Deeper(n + 1) + keep.len() } "
         "Deeper(0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Images("", c.all);
        EXPECT_EXIT(Boot(), ::testing::ExitedWithCode(Sample::kScriptFatalExitStatus),
                    "out of memory: the script VM asked for [0-9]+ bytes and the engine heap "
                    "\\(160 MiB\\)");
        EXPECT_NE(std::string::npos, Log().find("out of memory: the script VM asked for")) << Log();
        fs::remove_all(dir / "Log");
    }
}

TEST(ReadScriptBuffer, RefusesAMissingDestinationOrSource) {
    std::uint8_t data[4] = {1, 2, 3, 4};
    std::uint8_t out[4] = {};
    CSquirrelTask::ReadState s{data, 4, 0};
    EXPECT_EQ(-1, CSquirrelTask::ReadScriptBuffer(&s, nullptr, 4));
    EXPECT_EQ(-1, CSquirrelTask::ReadScriptBuffer(nullptr, out, 4));
    EXPECT_EQ(-1, CSquirrelTask::ReadScriptBuffer(&s, out, -1));
    CSquirrelTask::ReadState empty{nullptr, 4, 0};
    EXPECT_EQ(-1, CSquirrelTask::ReadScriptBuffer(&empty, out, 4));
    EXPECT_EQ(0u, s.position);
    EXPECT_EQ(4, CSquirrelTask::ReadScriptBuffer(&s, out, 4));
}

TEST_F(SquirrelTaskTest, BadStartUpImageEndsTheProgramWithItsReason) {
    std::vector<std::uint8_t> good = CompileImage("::x <- 1");
    std::vector<std::uint8_t> truncated(good.begin(),
                                        good.begin() + static_cast<long>(good.size() / 2));
    // A 64-bit image whose header claims 4-byte integers: it does not follow
    // the 32-bit layout, and says so.
    std::vector<std::uint8_t> narrow = good;
    narrow[2 + 8] = 4;
    std::vector<std::uint8_t> sixteen = good;
    sixteen[2 + 8] = 2;
    std::vector<std::uint8_t> doubles = good;
    doubles[2 + 12] = 8;
    std::vector<std::uint8_t> billions = good;
    billions[2 + 16 + 4 + 12 + 8 + 12 + 4 + 4 + 3] = 0x7F;  // the literal count's high bits
    struct {
        const char* what;
        std::vector<std::uint8_t> all;
        bool present;
        const char* reason;
    } cases[] = {
        {"missing", {}, false, "cannot read scriptsConv/all.cnut"},
        {"truncated", truncated, true, "scriptsConv/all.cnut: refused: damaged at byte"},
        {"32-bit header on a 64-bit image", narrow, true,
         "refused: an image with 32-bit integers whose layout differs"},
        {"16-bit integers", sixteen, true,
         "built for 16-bit integers, this program reads 32-bit and 64-bit integers only"},
        {"64-bit floats", doubles, true, "built for 64-bit floats"},
        {"a count of billions", billions, true, "refused: damaged at byte 70: literal count"},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}, true, "truncated header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "USRDIR");
        WriteFile(dir / "USRDIR/scriptsConv/all_StartCmd.cnut", good);
        if (c.present) {
            WriteFile(dir / "USRDIR/scriptsConv/all.cnut", c.all);
        }
        EXPECT_DEATH(Boot(), c.reason);
        EXPECT_NE(std::string::npos, Log().find(c.reason)) << Log();
        fs::remove_all(dir / "Log");
    }
}

// The fixture was built by Debian's i386 compiler (fixtures/i386/make_images.sh):
// every integer field is 4 bytes, and 0x80000000 is a negative literal there.
TEST_F(SquirrelTaskTest, ImageFromA32BitCompilerIsWidenedAndRunsAsThere) {
    const auto image = script_test::ReadBytes(
        std::string(QZ_SOURCE_DIR) + "/tests/proj/script/host/fixtures/i386/widening.cnut");
    ASSERT_GT(image.size(), 18u);
    ASSERT_EQ(4, image[2 + 8]) << "the fixture is not a 32-bit image";
    WriteFile(dir / "USRDIR/scriptsConv/all_StartCmd.cnut", CompileImage(""));
    WriteFile(dir / "USRDIR/scriptsConv/all.cnut", image);
    CSquirrelTask* task = Boot();
    ASSERT_TRUE(task->loaded);
    EXPECT_EQ(
        "max 2147483647\nminus -1\nshift 1073741824\nmin -2147483648\ndefault 42\nouter 2\n"
        "float 2.5\ntable value true\ntrap caught ab\n",
        Log());
    EXPECT_EQ(1, sq_gettop(task->vm));
    delete task;
}

TEST_F(SquirrelTaskTest, RuntimeErrorInSQUpdateWritesTheReportAndAborts) {
    Images("", "function SQUpdate() { local n = 3; throw \"lost \" + n }");
    EXPECT_DEATH(
        {
            CSquirrelTask* task = Boot();
            task->Update();
        },
        "script error: lost 3");
    std::string log = Log();
    EXPECT_EQ(0u, log.find("\nAN ERROR HAS OCCURED [lost 3]\n")) << log;
    EXPECT_NE(std::string::npos, log.find("*FUNCTION [SQUpdate()] test.nut line [1]")) << log;
    EXPECT_NE(std::string::npos, log.find("[n] 3\n")) << log;
}

}  // namespace
