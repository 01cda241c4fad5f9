// The model file reader against files made by the model writer: every tag
// layout, the array placement rules, a table of odd files that load what
// they can and say what they skipped, and a table of files pointing outside
// themselves that must be refused whole (run under the sanitizers, so a read
// past the file fails).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qzware/scene/model/qz_model_bin.h"
#include "tools/datawriters/model_bin_writer.h"

namespace {

using qztools::ModelPartDesc;

ModelPartDesc Triangle(const std::string& material) {
    ModelPartDesc p;
    p.materialName = material;
    p.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    p.indices = {0, 1, 2};
    return p;
}

std::vector<qztools::ModelAnimDesc> TwoMeshAnims() {
    qztools::ModelAnimDesc a{
        "lift", {qztools::ModelTranslation(0, 1, 0), qztools::ModelTranslation(0, 2, 0)}};
    qztools::ModelAnimDesc b{"slide", {qztools::ModelTranslation(5, 0, 0)}};
    return {a, b};
}

qztools::ModelSkinDesc TwoBoneSkin(std::size_t vertices) {
    qztools::ModelSkinDesc s;
    s.bones = {{"root", qztools::ModelIdentity()}, {"arm", qztools::ModelTranslation(0, 3, 0)}};
    for (std::size_t v = 0; v < vertices; ++v) {
        s.boneIndices.insert(s.boneIndices.end(), {0, 1, 0, 0});
        s.weights.insert(s.weights.end(), {0.25f, 0.75f, 0.0f, 0.0f});
    }
    // Two frames of two bones, frame-major.
    s.anims.push_back({"wave",
                       {qztools::ModelTranslation(10, 0, 0), qztools::ModelTranslation(11, 0, 0),
                        qztools::ModelTranslation(20, 0, 0), qztools::ModelTranslation(21, 0, 0)}});
    return s;
}

QZW::QzModelFile Read(const std::vector<std::uint8_t>& bytes) {
    QZW::QzModelFile file;
    std::string error;
    EXPECT_TRUE(QZW::QzReadModelBin(bytes.data(), bytes.size(), file, &error)) << error;
    return file;
}

// [SECTION] Layouts
struct TagCase {
    const char* what;
    bool meshAnim;
    bool skin;
    std::uint32_t tag;  // 0: the writer's own
};

TEST(ModelBin, EachTagPlacesItsChunksAndTheNextRecordAfterThem) {
    const TagCase cases[] = {
        {"no chunks", false, false, 0},
        {"MAEM", true, false, 0},
        {"NIKS", false, true, 0},
        {"KSEM", true, true, 0},
        {"an unknown tag announces no chunks", false, false, 0x41424344u},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModelPartDesc first = Triangle("first");
        if (c.meshAnim) {
            first.meshAnims = TwoMeshAnims();
        }
        if (c.skin) {
            first.skin = TwoBoneSkin(3);
        }
        if (c.tag != 0) {
            first.tag = c.tag;
        }
        std::vector<qztools::ModelPartLayout> layout;
        const auto bytes = qztools::EncodeModelBin({first, Triangle("second")}, &layout);
        const QZW::QzModelFile file = Read(bytes);
        ASSERT_EQ(file.parts.size(), 2u);
        const QZW::QzModelPart& p = file.parts[0];
        EXPECT_EQ(p.meshAnim.has_value(), c.meshAnim);
        EXPECT_EQ(p.skin.has_value(), c.skin);
        if (c.meshAnim) {
            EXPECT_EQ(p.meshAnim->chunkOffset, layout[0].meshAnimChunk);
            ASSERT_EQ(p.meshAnim->anims.size(), 2u);
            EXPECT_EQ(p.meshAnim->anims[0].name, "lift");
            EXPECT_EQ(p.meshAnim->anims[0].frames, 2);
            EXPECT_EQ(p.meshAnim->anims[1].name, "slide");
            const QZW::Matrix m =
                QZW::QzModelFrameMatrix(bytes.data(), bytes.size(), p.meshAnim->anims[0], 1, 1, 0);
            EXPECT_EQ(m[13], 2.0f);
        }
        if (c.skin) {
            EXPECT_EQ(p.skin->chunkOffset, layout[0].skinChunk);
            // KSEM: the skin chunk comes right after the mesh-animation chunk.
            if (c.meshAnim) {
                EXPECT_GT(layout[0].skinChunk, layout[0].meshAnimChunk);
            }
            ASSERT_EQ(p.skin->bones.size(), 2u);
            EXPECT_EQ(p.skin->bones[1].name, "arm");
            EXPECT_EQ(p.skin->bones[1].bind[13], 3.0f);
            EXPECT_EQ(p.skin->boneIndices,
                      (std::vector<std::uint16_t>{0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
            EXPECT_EQ(p.skin->weights[1], 0.75f);
            ASSERT_EQ(p.skin->anims.size(), 1u);
            EXPECT_EQ(p.skin->anims[0].frames, 2);
            const QZW::Matrix m =
                QZW::QzModelFrameMatrix(bytes.data(), bytes.size(), p.skin->anims[0], 1, 2, 1);
            EXPECT_EQ(m[12], 21.0f);
        }
        EXPECT_EQ(file.parts[1].materialName, "second");
        EXPECT_EQ(file.parts[1].recordOffset, layout[1].record);
    }
}

TEST(ModelBin, ArraysArePackedInFileOrderAndMissingOnesTakeNoRoom) {
    ModelPartDesc bare = Triangle("bare");
    bare.position = {1, 2, 3};
    bare.rotation = {0, 90, 0};
    bare.scale = {2, 2, 2};
    ModelPartDesc full = Triangle("full");
    full.colours = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    full.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    full.uvs = {{0.5f, 0.25f}, {1, 0}, {0, 1}};
    full.indices = {2, 1, 0};
    std::vector<qztools::ModelPartLayout> layout;
    const QZW::QzModelFile file = Read(qztools::EncodeModelBin({bare, full}, &layout));
    ASSERT_EQ(file.parts.size(), 2u);

    const QZW::QzModelPart& b = file.parts[0];
    EXPECT_TRUE(b.colours.empty());
    EXPECT_TRUE(b.uvs.empty());
    EXPECT_EQ(layout[0].arrays[4], layout[0].record + 96 + 3 * 12);
    EXPECT_EQ(b.indices, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(b.position.z, 3.0f);
    EXPECT_EQ(b.rotation.y, 90.0f);
    EXPECT_EQ(b.scale.x, 2.0f);

    // Normals sit between the colours and the texture coordinates and are
    // not kept; what follows them is still found.
    const QZW::QzModelPart& f = file.parts[1];
    EXPECT_EQ(f.colours[2].r, 9);
    EXPECT_EQ(f.uvs[0].x, 0.5f);
    EXPECT_EQ(f.uvs[0].y, 0.25f);
    EXPECT_EQ(f.indices, (std::vector<std::uint16_t>{2, 1, 0}));
    EXPECT_EQ(f.positions[1].x, 1.0f);
}

TEST(ModelBin, PartCountOfZeroOrLessIsAnEmptyModel) {
    for (std::int32_t count : {0, -1}) {
        auto bytes = qztools::EncodeModelBin({Triangle("m")});
        std::memcpy(&bytes[4], &count, 4);
        EXPECT_TRUE(Read(bytes).parts.empty()) << count;
    }
}

TEST(ModelBin, NamesWithoutTerminatorAreCutAtTheirField) {
    auto bytes = qztools::EncodeModelBin({Triangle("m")});
    std::memset(&bytes[8 + 64], 'x', 32);
    EXPECT_EQ(Read(bytes).parts[0].materialName, std::string(32, 'x'));
}

TEST(ModelBin, SkinKeepsTheBonesTheSkinningProgramHolds) {
    ModelPartDesc p = Triangle("m");
    qztools::ModelSkinDesc skin;
    for (int b = 0; b < 18; ++b) {
        skin.bones.push_back({"b" + std::to_string(b), qztools::ModelTranslation(float(b), 0, 0)});
    }
    // Vertices on bones 12 to 15: inside the 16-matrix palette.
    skin.boneIndices = {12, 13, 14, 15, 15, 14, 13, 12, 12, 15, 0, 0};
    skin.weights.assign(12, 0.25f);
    qztools::ModelAnimDesc one{"pose", {}};
    for (int b = 0; b < 18; ++b) {
        one.matrices.push_back(qztools::ModelTranslation(0, float(b), 0));
    }
    skin.anims.push_back(one);
    p.skin = skin;
    const auto bytes = qztools::EncodeModelBin({p});
    const QZW::QzModelFile file = Read(bytes);
    ASSERT_EQ(file.parts.size(), 1u);
    const QZW::QzModelSkin& s = *file.parts[0].skin;
    EXPECT_EQ(s.bones.size(), 16u) << "the palette's 16 bones are kept, the rest dropped";
    EXPECT_EQ(s.bones[15].name, "b15");
    EXPECT_EQ(s.boneIndices[3], 15);
    EXPECT_EQ(s.bonesPerFrame, 18);
    // Frame matrices keep the file's stride of 18.
    EXPECT_EQ(QZW::QzModelFrameMatrix(bytes.data(), bytes.size(), s.anims[0], 0, 18, 13)[13],
              13.0f);
}

// [SECTION] Damaged files
using Damage = std::function<void(std::vector<std::uint8_t>&, const qztools::ModelPartLayout&)>;

void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int64_t v) {
    const std::uint32_t u = std::uint32_t(v);
    std::memcpy(&b[at], &u, 4);
}

struct DamageCase {
    const char* what;
    Damage damage;
};

// One part with both chunks (so every field exists) and a second part.
std::vector<std::uint8_t> Healthy(std::vector<qztools::ModelPartLayout>& layout) {
    ModelPartDesc p = Triangle("m");
    p.colours = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    p.uvs = {{0, 0}, {1, 0}, {0, 1}};
    p.meshAnims = TwoMeshAnims();
    p.skin = TwoBoneSkin(3);
    return qztools::EncodeModelBin({p, Triangle("second")}, &layout);
}

TEST(ModelBin, DamagedFilesAreRefusedWhole) {
    const std::size_t kCounts = 44;  // vertex, colour, normal, uv, index counts
    const DamageCase cases[] = {
        {"shorter than the header", [](auto& b, auto&) { b.resize(5); }},
        {"first record past the end", [](auto& b, auto&) { PutI32(b, 0, b.size() - 10); }},
        {"first record offset wraps", [](auto& b, auto&) { PutI32(b, 0, 0xFFFFFFF0u); }},
        {"more parts than records", [](auto& b, auto&) { PutI32(b, 4, 3); }},
        {"record past the end", [](auto& b, auto& l) { PutI32(b, l.record, b.size()); }},
        {"huge vertex count",
         [=](auto& b, auto& l) {
             PutI32(b, l.record + kCounts, 0x7FFFFFFF);
             PutI32(b, l.record + kCounts + 4, 0x7FFFFFFF);
             PutI32(b, l.record + kCounts + 12, 0x7FFFFFFF);
         }},
        {"mesh-animation chunk past the end",
         [](auto& b, auto& l) { PutI32(b, l.meshAnimChunk, b.size()); }},
        {"mesh-animation chunk smaller than its header",
         [](auto& b, auto& l) { PutI32(b, l.meshAnimChunk, 8); }},
        {"animation count past its chunk",
         [](auto& b, auto& l) { PutI32(b, l.meshAnimChunk + 4, 1000); }},
        {"animation table past the end of the file",
         [](auto& b, auto& l) { PutI32(b, l.meshAnimChunk + 12, b.size() - 40); }},
        {"frame matrices past the end",
         [](auto& b, auto& l) { PutI32(b, l.meshAnimTable + 28, b.size() - 64); }},
        {"frame count overflowing the matrix range",
         [](auto& b, auto& l) { PutI32(b, l.meshAnimTable + 20, 0x7FFFFFFF); }},
        {"skin chunk cut off", [](auto& b, auto& l) { b.resize(l.skinChunk + 20); }},
        {"bone table past the end",
         [](auto& b, auto& l) { PutI32(b, l.skinChunk + 8, 0x01000000); }},
        {"bone indices past the end",
         [](auto& b, auto& l) { PutI32(b, l.skinChunk + 12, b.size() - 4); }},
        {"weights past the end",
         [](auto& b, auto& l) { PutI32(b, l.skinChunk + 16, 0xFFFFFFFFu); }},
        {"skin frames overflowing frames x bones",
         [](auto& b, auto& l) { PutI32(b, l.skinTable + 20, 0x7FFFFFFF); }},
        {"skin frame matrices past the end",
         [](auto& b, auto& l) { PutI32(b, l.skinTable + 28, b.size() - 64 * 3); }},
    };
    for (const DamageCase& c : cases) {
        std::vector<qztools::ModelPartLayout> layout;
        std::vector<std::uint8_t> bytes = Healthy(layout);
        {
            QZW::QzModelFile ok;
            ASSERT_TRUE(QZW::QzReadModelBin(bytes.data(), bytes.size(), ok)) << "healthy file";
            ASSERT_EQ(ok.parts.size(), 2u);
        }
        c.damage(bytes, layout[0]);
        // An exact-size copy: one byte read past it is caught by ASan.
        std::vector<std::uint8_t> exact(bytes);
        exact.shrink_to_fit();
        QZW::QzModelFile file;
        std::string error;
        EXPECT_FALSE(QZW::QzReadModelBin(exact.data(), exact.size(), file, &error)) << c.what;
        EXPECT_TRUE(file.parts.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A chunk's size below its own header would start the next record inside
// it: refused, and the reason says so (not that it lies outside the file).
TEST(ModelBin, AChunkSmallerThanItsHeaderIsRefusedForWhatItIs) {
    const struct {
        const char* what;
        bool skin;
        std::uint32_t size;
        const char* error;
    } cases[] = {
        {"mesh animation", false, 8,
         "part 1 of 2 (\"m\"): mesh-animation chunk size 8 is smaller than its 16-byte header"},
        {"empty mesh animation", false, 0,
         "part 1 of 2 (\"m\"): mesh-animation chunk size 0 is smaller than its 16-byte header"},
        {"skin", true, 27,
         "part 1 of 2 (\"m\"): skin chunk size 27 is smaller than its 28-byte header"},
        {"past the end", true, 0x7FFFFFF0u, "chunk size outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<qztools::ModelPartLayout> layout;
        std::vector<std::uint8_t> bytes = Healthy(layout);
        PutI32(bytes, c.skin ? layout[0].skinChunk : layout[0].meshAnimChunk, c.size);
        QZW::QzModelFile file;
        std::string error;
        EXPECT_FALSE(QZW::QzReadModelBin(bytes.data(), bytes.size(), file, &error));
        EXPECT_EQ(c.error, error);
    }
}

// [SECTION] Odd files
// Short per-vertex arrays are filled and triangles whose indices name
// vertices the part lacks are left out, the part keeping its place; only
// what points outside the file refuses it. Every row fails on a reader that
// refuses the whole file for anything odd.
constexpr std::size_t kVertexCount = 44;
constexpr std::size_t kColourCount = 48;
constexpr std::size_t kNormalCount = 52;
constexpr std::size_t kUvCount = 56;
constexpr std::size_t kIndexCount = 60;

struct OddCase {
    const char* what;
    std::function<std::vector<std::uint8_t>()> bytes;
    // Null: the file must be refused whole.
    std::function<void(const QZW::QzModelFile&)> check;
    const char* note;  // a part of some note the reader must write
};

// The healthy two-part file with one field changed.
std::function<std::vector<std::uint8_t>()> HealthyWith(Damage damage) {
    return [damage] {
        std::vector<qztools::ModelPartLayout> layout;
        std::vector<std::uint8_t> bytes = Healthy(layout);
        damage(bytes, layout[0]);
        return bytes;
    };
}

// The writer's file of these parts, with one field of the first changed.
std::function<std::vector<std::uint8_t>()> PartsWith(std::vector<ModelPartDesc> parts,
                                                     Damage damage = nullptr) {
    return [parts, damage] {
        std::vector<qztools::ModelPartLayout> layout;
        std::vector<std::uint8_t> bytes = qztools::EncodeModelBin(parts, &layout);
        if (damage) {
            damage(bytes, layout[0]);
        }
        return bytes;
    };
}

ModelPartDesc WithColours(std::size_t count) {
    ModelPartDesc p = Triangle("m");
    p.colours.resize(count, {10, 20, 30, 40});
    p.uvs = {{0.5f, 0.5f}, {1, 0}, {0, 1}};
    return p;
}

const std::vector<std::uint16_t> kTriangle = {0, 1, 2};

std::vector<OddCase> OddCases() {
    const QZW::Color white(255, 255, 255, 255);
    return {
        {"negative vertex count leaves out the triangles, and the part keeps its place",
         PartsWith({Triangle("first"), Triangle("second")},
                   [](auto& b, auto& l) { PutI32(b, l.record + kVertexCount, -3); }),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 2u);
             EXPECT_EQ(f.parts[0].materialName, "first");
             EXPECT_EQ(f.parts[0].vertexCount, 0);
             EXPECT_TRUE(f.parts[0].indices.empty());
             EXPECT_EQ(f.parts[0].trianglesLeftOut, 1);
             EXPECT_EQ(f.parts[1].materialName, "second");
             EXPECT_EQ(f.parts[1].indices, kTriangle);
         },
         "part 1 of 2 (\"first\"): 1 of 1 triangles left out, naming vertices past its 0 "
         "(first: index 0)"},
        {"index past the vertex count: the part keeps its chunks and its place",
         HealthyWith([](auto& b, auto& l) { b[l.arrays[4]] = 3; }),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 2u);
             EXPECT_EQ(f.parts[0].materialName, "m");
             EXPECT_TRUE(f.parts[0].indices.empty());
             ASSERT_TRUE(f.parts[0].meshAnim && f.parts[0].skin);
             EXPECT_EQ(f.parts[0].meshAnim->anims.size(), 2u);
             EXPECT_EQ(f.parts[0].skin->bones.size(), 2u);
             EXPECT_EQ(f.parts[0].colours.size(), 3u);
             EXPECT_EQ(f.parts[1].materialName, "second");
         },
         "part 1 of 2 (\"m\"): 1 of 1 triangles left out, naming vertices past its 3 "
         "(first: index 3)"},
        {"only the triangles naming missing vertices are left out, a short last one too",
         PartsWith({[] {
             ModelPartDesc p = Triangle("m");
             p.indices = {0, 1, 2, 0, 9, 1, 2, 1, 0, 1, 7};
             return p;
         }()}),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 1u);
             EXPECT_EQ(f.parts[0].indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 0}));
             EXPECT_EQ(f.parts[0].trianglesLeftOut, 2);
         },
         "part 1 of 1 (\"m\"): 2 of 4 triangles left out, naming vertices past its 3 "
         "(first: index 9)"},
        {"fewer colours than vertices: the rest are white", PartsWith({WithColours(2)}),
         [white](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 1u);
             const auto& c = f.parts[0].colours;
             ASSERT_EQ(c.size(), 3u);
             EXPECT_EQ(c[1].r, 10);
             EXPECT_EQ(c[2].r, white.r);
             EXPECT_EQ(c[2].a, white.a);
             EXPECT_EQ(f.parts[0].uvs[0].x, 0.5f) << "placed after the two colours";
             EXPECT_EQ(f.parts[0].indices, kTriangle);
         },
         "part 1 of 1 (\"m\"): 2 colours for 3 vertices, the rest white"},
        {"fewer texture coordinates than vertices: the rest are (0, 0)", PartsWith({[] {
             ModelPartDesc p = Triangle("m");
             p.uvs = {{0.5f, 0.25f}};
             return p;
         }()}),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 1u);
             const auto& uv = f.parts[0].uvs;
             ASSERT_EQ(uv.size(), 3u);
             EXPECT_EQ(uv[0].y, 0.25f);
             EXPECT_EQ(uv[2].x, 0.0f);
             EXPECT_EQ(uv[2].y, 0.0f);
             EXPECT_EQ(f.parts[0].indices, kTriangle);
         },
         "1 texture coordinates for 3 vertices, the rest (0, 0)"},
        {"animation entries of no frames are kept and name no matrix",
         HealthyWith([](auto& b, auto& l) {
             PutI32(b, l.meshAnimTable + 20, 0);
             PutI32(b, l.meshAnimTable + 28, 0xFFFFFFF0u);  // never read
             PutI32(b, l.skinTable + 20, -5);
         }),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 2u);
             const auto& mesh = f.parts[0].meshAnim->anims;
             ASSERT_EQ(mesh.size(), 2u);
             EXPECT_EQ(mesh[0].name, "lift");
             EXPECT_EQ(mesh[0].frames, 0);
             EXPECT_EQ(mesh[1].frames, 1);
             EXPECT_EQ(f.parts[0].skin->anims.at(0).frames, 0);
         },
         "mesh animation \"lift\" has 0 frames and shows none"},
        // A record of size 0 is read again and again: the copies stop at
        // twice the file (the file is 146 bytes, a record copies 138).
        {"records overlapping past twice the file end the walk",
         PartsWith({Triangle("m")},
                   [](auto& b, auto& l) {
                       PutI32(b, l.record, 0);
                       PutI32(b, 4, 1000000);
                   }),
         [](const QZW::QzModelFile& f) { EXPECT_EQ(f.parts.size(), 2u); },
         "parts 3 to 1000000 skipped"},
        {"frame matrices outside the file are still refused",
         HealthyWith([](auto& b, auto& l) { PutI32(b, l.meshAnimTable + 28, b.size() - 64); }),
         nullptr, nullptr},
        {"a colour count reaching past the file is still refused",
         PartsWith({Triangle("m")},
                   [](auto& b, auto& l) { PutI32(b, l.record + kColourCount, 0x10000000); }),
         nullptr, nullptr},
    };
}

TEST(ModelBin, OddFilesLoadWhatTheyCanAndSayWhatTheySkipped) {
    for (const OddCase& c : OddCases()) {
        SCOPED_TRACE(c.what);
        // An exact-size copy: one byte read past it is caught by ASan.
        std::vector<std::uint8_t> exact(c.bytes());
        exact.shrink_to_fit();
        QZW::QzModelFile file;
        std::string error;
        const bool read = QZW::QzReadModelBin(exact.data(), exact.size(), file, &error);
        if (c.check == nullptr) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(file.parts.empty());
            EXPECT_TRUE(file.notes.empty());
            continue;
        }
        EXPECT_TRUE(read) << "refused with " << error;
        if (!read) {
            continue;
        }
        c.check(file);
        std::string notes;
        for (const std::string& n : file.notes) {
            notes += n + "\n";
        }
        EXPECT_NE(notes.find(c.note), std::string::npos) << "notes:\n" << notes;
    }
}

// What the format allows is read as it stands and noted as no change: an
// array count of 0 or less is an array that takes no room, per-vertex
// arrays longer than the vertices leave their rest unused, an animation or
// bone count below 0 counts none, and a record size short of its arrays
// only places what follows. Every row fails
// on a reader that notes them.
struct AllowedCase {
    const char* what;
    std::function<std::vector<std::uint8_t>()> bytes;
    std::function<void(const QZW::QzModelFile&)> check;
};

std::vector<AllowedCase> AllowedCases() {
    return {
        {"negative normal count",
         PartsWith({WithColours(3)},
                   [](auto& b, auto& l) { PutI32(b, l.record + kNormalCount, -1); }),
         [](const QZW::QzModelFile& f) {
             EXPECT_EQ(f.parts[0].uvs[1].x, 1.0f) << "found right after the colours";
             EXPECT_EQ(f.parts[0].indices, kTriangle);
         }},
        {"negative colour count",
         PartsWith({Triangle("m")},
                   [](auto& b, auto& l) { PutI32(b, l.record + kColourCount, -3); }),
         [](const QZW::QzModelFile& f) {
             EXPECT_TRUE(f.parts[0].colours.empty());
             EXPECT_EQ(f.parts[0].indices, kTriangle) << "found right after the positions";
         }},
        {"negative texture-coordinate and index counts",
         PartsWith({Triangle("m")},
                   [](auto& b, auto& l) {
                       PutI32(b, l.record + kUvCount, -7);
                       PutI32(b, l.record + kIndexCount, -1);
                   }),
         [](const QZW::QzModelFile& f) {
             EXPECT_TRUE(f.parts[0].uvs.empty());
             EXPECT_TRUE(f.parts[0].indices.empty());
             EXPECT_EQ(f.parts[0].trianglesLeftOut, 0);
             EXPECT_EQ(f.parts[0].positions[2].z, 1.0f);
         }},
        {"more colours than vertices", PartsWith({WithColours(5)}),
         [](const QZW::QzModelFile& f) {
             EXPECT_EQ(f.parts[0].colours.size(), 3u);
             EXPECT_EQ(f.parts[0].colours[2].g, 20);
             EXPECT_EQ(f.parts[0].uvs[1].x, 1.0f) << "placed after the five colours";
         }},
        {"more texture coordinates than vertices", PartsWith({[] {
             ModelPartDesc p = Triangle("m");
             p.uvs = {{0.5f, 0.25f}, {1, 0}, {0, 1}, {7, 7}, {8, 8}};
             return p;
         }()}),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts[0].uvs.size(), 3u);
             EXPECT_EQ(f.parts[0].uvs[2].y, 1.0f);
             EXPECT_EQ(f.parts[0].indices, kTriangle) << "placed after the five";
         }},
        {"negative animation counts are chunks without entries", HealthyWith([](auto& b, auto& l) {
             PutI32(b, l.meshAnimChunk + 4, -2);
             PutI32(b, l.skinChunk + 4, -1);
         }),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 2u);
             ASSERT_TRUE(f.parts[0].meshAnim && f.parts[0].skin);
             EXPECT_TRUE(f.parts[0].meshAnim->anims.empty());
             EXPECT_TRUE(f.parts[0].skin->anims.empty());
             EXPECT_EQ(f.parts[0].skin->bones.size(), 2u);
         }},
        {"negative bone count is a skin without bones",
         HealthyWith([](auto& b, auto& l) { PutI32(b, l.skinChunk + 8, -1); }),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 2u);
             EXPECT_TRUE(f.parts[0].skin->bones.empty());
             EXPECT_EQ(f.parts[0].skin->bonesPerFrame, 0);
             EXPECT_EQ(f.parts[0].skin->weights.size(), 12u);
         }},
        {"record size smaller than its arrays: the arrays are still read",
         PartsWith({Triangle("m")}, [](auto& b, auto& l) { PutI32(b, l.record, 96); }),
         [](const QZW::QzModelFile& f) {
             ASSERT_EQ(f.parts.size(), 1u);
             EXPECT_EQ(f.parts[0].positions[1].x, 1.0f);
             EXPECT_EQ(f.parts[0].indices, kTriangle);
         }},
    };
}

TEST(ModelBin, ShapesTheFormatAllowsLoadWithoutANote) {
    for (const AllowedCase& c : AllowedCases()) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> exact(c.bytes());
        exact.shrink_to_fit();
        QZW::QzModelFile file;
        std::string error;
        ASSERT_TRUE(QZW::QzReadModelBin(exact.data(), exact.size(), file, &error)) << error;
        ASSERT_FALSE(file.parts.empty());
        c.check(file);
        std::string notes;
        for (const std::string& n : file.notes) {
            notes += n + "\n";
        }
        EXPECT_TRUE(file.notes.empty()) << "notes:\n" << notes;
    }
}

// What the reader never uses, or uses safely, does not refuse the file.
TEST(ModelBin, FilesWithOnlyHarmlessOdditiesLoad) {
    const DamageCase cases[] = {
        // A table shared with the skin chunk, outside the mesh animation's own.
        {"animation table outside its chunk",
         [](auto& b, auto& l) {
             PutI32(b, l.meshAnimChunk + 4, 1);
             PutI32(b, l.meshAnimChunk + 12, l.skinTable);
         }},
        // The skinning program clamps indices to its palette.
        {"bone index past the bones", [](auto& b, auto& l) { b[l.skinIndices + 2] = 9; }},
    };
    for (const DamageCase& c : cases) {
        std::vector<qztools::ModelPartLayout> layout;
        std::vector<std::uint8_t> bytes = Healthy(layout);
        c.damage(bytes, layout[0]);
        std::vector<std::uint8_t> exact(bytes);
        exact.shrink_to_fit();
        QZW::QzModelFile file;
        std::string error;
        EXPECT_TRUE(QZW::QzReadModelBin(exact.data(), exact.size(), file, &error))
            << c.what << ": refused with " << error;
        EXPECT_EQ(file.parts.size(), 2u) << c.what;
    }
    // The normals are never read: one normal for three vertices only places
    // the arrays after it.
    ModelPartDesc p = Triangle("m");
    p.normals = {{0, 1, 0}};
    p.uvs = {{0, 0}, {1, 0}, {0, 1}};
    const QZW::QzModelFile file = Read(qztools::EncodeModelBin({p}));
    ASSERT_EQ(file.parts.size(), 1u) << "a normal count other than the vertex count";
    EXPECT_EQ(file.parts[0].uvs[1].x, 1.0f);
    EXPECT_EQ(file.parts[0].indices, (std::vector<std::uint16_t>{0, 1, 2}));

    // The shared table reads as the skin's.
    std::vector<qztools::ModelPartLayout> layout;
    std::vector<std::uint8_t> bytes = Healthy(layout);
    cases[0].damage(bytes, layout[0]);
    const QZW::QzModelFile shared = Read(bytes);
    ASSERT_EQ(shared.parts.size(), 2u);
    EXPECT_EQ(shared.parts[0].meshAnim->anims[0].name, shared.parts[0].skin->anims[0].name);
}

TEST(ModelBin, NullOrEmptyImageIsRefused) {
    QZW::QzModelFile file;
    EXPECT_FALSE(QZW::QzReadModelBin(nullptr, 100, file));
    const std::uint8_t none[1] = {0};
    EXPECT_FALSE(QZW::QzReadModelBin(none, 0, file));
}

}  // namespace
