// Script clones of the node classes that own engine pieces (sprite, sprite
// batch, text, mesh, model): a clone shares what its original owns, draws
// like it, and either one may be dropped first while the other goes on
// drawing. A freed piece still in use is caught by the sanitizer build.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "proj/nodes/sq_file_read_ticket.h"
#include "proj/nodes/sq_mesh.h"
#include "proj/nodes/sq_mesh_model.h"
#include "proj/nodes/sq_sprite.h"
#include "qzware/scene/mesh/qz_mesh.h"
#include "qzware/scene/task/qz_draw_task.h"
#include "qzware/win/file/qz_file_manager.h"
#include "tests/proj/nodes/node_script_fixture.h"
#include "tests/support/poll_until.h"
#include "tests/support/process_runner.h"
#include "tests/support/sized_texture.h"
#include "tools/datawriters/model_bin_writer.h"

namespace {

class CloneTest : public node_test::NodeScriptTest {
public:
    template <class T>
    T* Node(const char* name) {
        return Object<T>(name);
    }

protected:
    void SetUp() override {
        NodeScriptTest::SetUp();
        UseFont();
        // Loaded at once, so the engine's texture list owns it whatever a
        // case does with it.
        graphics.textures["atlas.tga"] = new qz_test_support::SizedTexture(64, 64, "atlas");
        ASSERT_NE(nullptr, world.engine->GetTexture("atlas.tga", true));
        QZW::Win::CQzFileManager::ResetRequestIdsForTests();
        files = std::make_unique<QZW::Win::CQzFileManager>(dir.path());
        world.manager.fileManager = files.get();
        const std::vector<std::uint8_t> model = qztools::EncodeModelBin(qztools::DemoModelParts());
        std::ofstream(dir.path() + "/demo.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(model.data()), std::streamsize(model.size()));
    }
    void TearDown() override {
        NodeScriptTest::TearDown();
        world.task.reset();
        world.engine.reset();
        files->Finalize();
    }
    // What the last frame drew: each draw call with the world translation
    // it was drawn at and the texture bound for it.
    std::vector<std::string> Drawn() const {
        std::vector<std::string> out;
        const void* texture = nullptr;
        for (const auto& c : graphics.calls) {
            if (c.name == "SetTexture" && c.args[0] == 0) {
                texture = c.pointers[0];
            } else if (c.name.rfind("Draw", 0) == 0) {
                std::ostringstream s;
                s << c.Text() << " at " << c.world[12] << "," << c.world[13] << "," << c.world[14]
                  << " with " << texture;
                out.push_back(s.str());
            }
        }
        return out;
    }
    // Runs `script` (which queues nodes), draws one frame and tells what it
    // drew.
    std::vector<std::string> Frame(const std::string& script) {
        Value(script);
        graphics.ClearCalls();
        NextFrame();
        return Drawn();
    }

    qz_test::TempDir dir;
    std::unique_ptr<QZW::Win::CQzFileManager> files;
};

std::vector<std::string> Twice(const std::vector<std::string>& once) {
    std::vector<std::string> both = once;
    both.insert(both.end(), once.begin(), once.end());
    return both;
}

// [SECTION] Clone, draw both, drop one, draw the other

struct CloneCase {
    const char* name;
    // Makes the node ::a, which draws something on layer 2.
    const char* make;
    // Run on the survivor `x` once its partner is freed and it has drawn,
    // so that it works on what they shared; its result must be `answer`.
    const char* use;
    const char* answer;
};

const CloneCase kCases[] = {
    {"CSqSprite",
     "::a <- CSqSprite(); a.Set(16, 16, 0, 0, \"atlas.tga\"); a.SetPos(5, 6, 0);"
     "a.SetColor(200, 100, 50, 255)",
     "x.SetSprite(8, 8, 0, 0); return x.GetTexWidth()", "8"},
    {"CSqSpriteBuffer",
     "::mat <- CSqMaterial(); mat.SetTexture(0, \"atlas.tga\", false);"
     "::s <- CSqSprite(); s.Set(16, 8, 0, 0, \"atlas.tga\"); s.SetMaterial(mat);"
     "::a <- CSqSpriteBuffer(); a.Create(4); a.SetPos(10, 20, 0); a.PushBack(s)",
     "x.Create(2); return x.GetWidth()", "0"},
    {"CSqFont",
     "::a <- CSqFont(); a.LoadFont(\"font/t.fnt\"); a.SetText(\"AB\"); a.SetPos(3, 4, 0)",
     "x.SetText(\"BA\"); return x.GetTextWidth()", "18"},
    {"CSqMesh",
     "::mat <- CSqMaterial(); mat.SetTexture(0, \"atlas.tga\", false);"
     "::a <- CSqMesh(); a.SetMaterial(mat); a.SetPos(0, 0, 30);"
     "a.AppendPrim(Matrix(), Vector3(), Vector3().Set(1, 0, 0), Vector3().Set(0, 1, 0),"
     " 0xFF0000FF, 0xFF00FF00, 0xFFFF0000)",
     "x.Clear(); return x.AppendVertex(1, 1, 1)", "1"},
    {"CSqMeshModel",
     "local i = SqMaterialInfo(); i.alphablend = false; i.tex0 = \"atlas.tga\";"
     "SQ_SetMaterialInfo(\"demo_ground\", i); SQ_SetMaterialInfo(\"demo_banner\", i);"
     "SQ_SetMaterialInfo(\"demo_marker\", i);"
     "::a <- CSqMeshModel(); a.LoadBin(\"demo.bin\", false, false); a.SetPos(7, 0, 0)",
     // The animations read the model file the copies share.
     "x.PlayMeshAnim(\"spin\"); x.PlaySkinAnim(\"wave\"); x.Update(); x.Update();"
     "x.GetMaterial(\"demo_marker\").SetTexOffset(0.5, 0); return x.GetAnimFrame()",
     "2"},
};

struct CloneOrder {
    const char* dropped;   // "a" (the original) or "b" (the clone)
    const char* survivor;  // the other
};

const CloneOrder kOrders[] = {{"a", "b"}, {"b", "a"}};

void PrintTo(const CloneCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const CloneOrder& o, std::ostream* os) {
    *os << "drop " << o.dropped << " first";
}

class CloneDrawTest : public CloneTest,
                      public ::testing::WithParamInterface<std::tuple<CloneCase, CloneOrder>> {};

TEST_P(CloneDrawTest, TheCloneDrawsLikeItsOriginalAndOutlivesItEitherWay) {
    const auto& [c, order] = GetParam();
    const std::string draw = std::string(order.survivor) + ".Draw(2)";
    const std::string x = std::string("local x = ::") + order.survivor + "; ";

    Value(c.make);
    const std::vector<std::string> alone = Frame("a.Draw(2)");
    ASSERT_FALSE(alone.empty()) << "the original draws something";

    const script_test::SnippetResult cloned = Run("::b <- clone a");
    ASSERT_TRUE(cloned.ok) << cloned.text;
    EXPECT_EQ(Twice(alone), Frame("a.Draw(2); b.Draw(2)")) << "both draw what the original drew";

    // Dropped while queued: the frame still draws both, then frees one.
    EXPECT_EQ(Twice(alone),
              Frame(std::string("a.Draw(2); b.Draw(2); ::") + order.dropped + " <- null"));
    EXPECT_EQ(alone, Frame(draw)) << "the survivor draws on alone";
    EXPECT_EQ(c.answer, Value(x + c.use));
    EXPECT_FALSE(Frame(draw).empty());

    Value(std::string("::") + order.survivor + " <- null");
    NextFrame();
    EXPECT_EQ(0u, world.task->GetDeferredReleaseCount());
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, CloneDrawTest,
    ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kOrders)),
    [](const ::testing::TestParamInfo<CloneDrawTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_Drop_" +
               (std::get<1>(info.param).dropped[0] == 'a' ? "Original" : "Clone") + "First";
    });

// [SECTION] What one copy hands the shared engine node, after that copy is gone

// The material the shared engine node of root slot `name` draws with.
using EngineMaterial = const QZW::CQzMaterial* (*)(CloneTest& t, const char* name);

struct HandOverCase {
    const char* name;
    const char* make;  // makes ::a
    EngineMaterial engineMaterial;
};

class MaterialHandOverTest : public CloneTest,
                             public ::testing::WithParamInterface<HandOverCase> {};

void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

const HandOverCase kHandOvers[] = {
    {"CSqSprite", "::a <- CSqSprite(); a.Set(16, 16, 0, 0, \"atlas.tga\")",
     [](CloneTest& t, const char* name) -> const QZW::CQzMaterial* {
         return t.Node<QZW::CSqSprite>(name)->sprite->GetMaterial();
     }},
    {"CSqMesh",
     "::a <- CSqMesh(); a.AppendPrim(Matrix(), Vector3(), Vector3().Set(1, 0, 0),"
     " Vector3().Set(0, 1, 0), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)",
     [](CloneTest& t, const char* name) -> const QZW::CQzMaterial* {
         return t.Node<QZW::CSqMesh>(name)->mesh->GetMaterial();
     }},
};

// The original hands the shared sprite or mesh a material the clone never
// saw, then goes; when the material dies the clone's engine node forgets it.
TEST_P(MaterialHandOverTest, AMaterialACopyThatIsGoneHandedOverIsForgottenWhenItDies) {
    const HandOverCase& c = GetParam();
    Value(c.make);
    Value(
        "::b <- clone a; ::m <- CSqMaterial(); m.SetTexture(0, \"atlas.tga\", false);"
        "a.SetMaterial(m)");
    const QZW::CQzMaterial* handed = Object<QZW::CSqMaterial>("m");
    EXPECT_EQ(handed, c.engineMaterial(*this, "b")) << "the clone draws with what a handed over";
    EXPECT_FALSE(Frame("b.Draw(2); ::a <- null").empty());
    Value("::m <- null");
    NextFrame();
    EXPECT_EQ(nullptr, c.engineMaterial(*this, "b")) << "a freed material is forgotten";
    EXPECT_FALSE(Frame("b.Draw(2)").empty()) << "drawn without it";
}

INSTANTIATE_TEST_SUITE_P(Nodes, MaterialHandOverTest, ::testing::ValuesIn(kHandOvers),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) {
                             return std::string(info.param.name);
                         });

// Lives exactly as long as something holds it.
class CountedTexture : public qz_test_support::SizedTexture {
public:
    explicit CountedTexture(int* alive) : SizedTexture(32, 32, "counted"), alive(alive) {
        ++*alive;
    }
    ~CountedTexture() override { --*alive; }

private:
    int* alive;
};

TEST_F(CloneTest, ATextureTheOriginalHandedTheSharedSpriteLivesWhileTheCloneDrawsIt) {
    int alive = 0;
    auto* other = new CountedTexture(&alive);
    graphics.textures["other.tga"] = other;
    Value(
        "::a <- CSqSprite(); a.Set(16, 16, 0, 0, \"atlas.tga\"); ::b <- clone a;"
        "a.Set(16, 16, 0, 0, \"other.tga\"); ::a <- null");
    NextFrame();
    // The list lets it go; the clone's sprite still draws it.
    Value("SQ_ReleaseTexture(\"other.tga\")");
    EXPECT_FALSE(world.engine->IsTextureListed("other.tga"));
    EXPECT_EQ(1, alive) << "expected the drawn texture alive after the original went";
    const std::vector<std::string> drawn = Frame("b.Draw(2)");
    ASSERT_EQ(1u, drawn.size());
    std::ostringstream with;
    with << "with " << static_cast<const void*>(other);
    EXPECT_NE(std::string::npos, drawn[0].find(with.str())) << drawn[0];
    Value("::b <- null");
    NextFrame();
    EXPECT_EQ(0, alive) << "freed with the last sprite that drew it";
}

// [SECTION] A model cloned while its file is still being read

// A clone made at any step of the original's load ends with the same model:
// its parts, their materials and its ground, also when the original is
// dropped before its read arrives. The file is read once.
TEST_F(CloneTest, AModelClonedAtAnyStepOfItsLoadLoadsTheModelToo) {
    using QZW::CSqMeshModel;
    Value(
        "local i = SqMaterialInfo(); i.alphablend = false;"
        "SQ_SetMaterialInfo(\"demo_ground\", i); SQ_SetMaterialInfo(\"demo_banner\", i);"
        "SQ_SetMaterialInfo(\"demo_marker\", i);"
        "::ref <- CSqMeshModel(); ref.LoadBin(\"demo.bin\", false, false)");
    const std::size_t drawnByOne = Frame("ref.Draw(2); ::ref <- null").size();
    ASSERT_GT(drawnByOne, 0u);
    const struct {
        const char* when;
        std::int32_t originalState;
        bool dropOriginal;
    } cases[] = {
        {"before the read arrives", CSqMeshModel::kWaitRead, false},
        {"the read arrived, not parsed yet", CSqMeshModel::kParse, false},
        {"parsed, the materials not yet asked", CSqMeshModel::kWaitMaterials, false},
        {"the original dropped before the read arrives", CSqMeshModel::kWaitRead, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        files->ClearRequests();
        const std::size_t readsBefore = QZW::SqPendingFileReads();
        Value("::a <- CSqMeshModel(); a.LoadBinAsync(\"demo.bin\", false, false)");
        ASSERT_TRUE(qz_test::PollUntil(
            [&] { return Node<CSqMeshModel>("a")->loadState == c.originalState; },
            [&] {
                files->Update();
                Value("a.UpdateLoadBinAsync()");
            }));
        Value("::b <- clone a");
        if (c.dropOriginal) {
            Value("::a <- null");
            NextFrame();
        }
        const bool loaded = qz_test::PollUntil(
            [&] {
                files->Update();
                const bool b = Value("return b.UpdateLoadBinAsync()") == "true";
                const bool a = c.dropOriginal || Value("return a.UpdateLoadBinAsync()") == "true";
                return a && b;
            },
            [] {});
        ASSERT_TRUE(loaded);
        const CSqMeshModel* b = Node<CSqMeshModel>("b");
        ASSERT_EQ(3u, b->parts.size());
        for (const QZW::SqModelPart& part : b->parts) {
            EXPECT_NE(nullptr, part.material);
        }
        EXPECT_EQ("0", Value("return b.GetGroundHight(0, 10, 0)")) << "the ground plate";
        EXPECT_EQ(1, files->GetRequestCount()) << "one read for both";
        EXPECT_EQ(readsBefore, QZW::SqPendingFileReads());
        EXPECT_EQ(drawnByOne, Frame("b.Draw(2); ::a <- null; ::b <- null").size());
        NextFrame();
        EXPECT_EQ(0u, world.task->GetDeferredReleaseCount());
    }
}

}  // namespace
