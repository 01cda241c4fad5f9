// The seeded generator against golden sequences, so peers stay bit-identical.
// The expected numbers were computed once by a separate throwaway script
// (plain integers masked to 32 bits, sign-extending right shifts), not by
// this code.
#include "qzware/scene/math/qz_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

using QZW::QzRandom;

std::vector<std::int32_t> Draw(QzRandom& r, int n) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(r.Next());
    }
    return out;
}

TEST(QzRandom, DefaultStateAndReInitSeedsGiveTheirSequences) {
    QzRandom fresh;
    EXPECT_EQ(Draw(fresh, 8),
              (std::vector<std::int32_t>{597902826, 458295558, 1779455562, 663552176, 507026878,
                                         1924316742, 1710756956, 708776147}));
    const struct {
        std::int32_t seed;
        std::uint32_t x, y, z, w;
        std::vector<std::int32_t> first;
    } cases[] = {
        {0,
         0x0,
         0x1,
         0x6c078967,
         0xa34bc60b,
         {1555313250, 1555313149, 212387773, 237904829, 217327416, 238208130, 1156415446,
          1000443709}},
        // -1 ^ (-1 >> 15) is 0 too: the same state as seed 0.
        {-1,
         0x0,
         0x1,
         0x6c078967,
         0xa34bc60b,
         {1555313250, 1555313149, 212387773, 237904829, 217327416, 238208130, 1156415446,
          1000443709}},
        {1,
         0x6c078965,
         0x7b5ad8d3,
         0x3a32e440,
         0x9219ab9c,
         {1039840283, 1875603255, 1031181930, 1651285779, 1977525545, 1096339058, 924108277,
          830885891}},
        // The default seed does not lead back to the default state.
        {123456789,
         0xb453e0ea,
         0x661dfb62,
         0xfb94771f,
         0xfb8804b6,
         {789061533, 1497839605, 20160333, 1160087145, 717131175, 1244065690, 678615140,
          1091372493}},
        {INT32_MIN,
         0xf69b0000,
         0xfc3d7c4f,
         0x8df185eb,
         0x848ea12b,
         {1438960314, 1108089673, 1137905726, 1302685334, 1044898946, 481519184, 943380248,
          1590531935}},
        {20161015,
         0x54d797d0,
         0xf2d69f1c,
         0x6add20d7,
         0xa3e42904,
         {1268425663, 234027951, 1907013982, 209982054, 1839058706, 136867469, 745293471, 5731926}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        QzRandom r;
        r.Next();  // ReInit replaces whatever state came before
        r.ReInit(c.seed);
        EXPECT_EQ(static_cast<std::uint32_t>(c.seed), r.seed);
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.y, r.y);
        EXPECT_EQ(c.z, r.z);
        EXPECT_EQ(c.w, r.w);
        EXPECT_EQ(c.first, Draw(r, 8));
    }
}

TEST(QzRandom, SetSeedWaitsForInit) {
    QzRandom r;
    r.Next();
    r.SetSeed(1);
    EXPECT_EQ(458295558, r.Next()) << "the state moved before Init";
    r.Init();
    EXPECT_EQ(1039840283, r.Next());
}

TEST(QzRandom, NextFloatAndRangesFromTheDefaultState) {
    QzRandom f;
    const float floats[] = {0.27842020988464355f, 0.21341049671173096f, 0.8286235928535461f,
                            0.30899056792259216f};
    for (float want : floats) {
        EXPECT_EQ(want, f.NextFloat());
    }
    const struct {
        std::int32_t a, b;
        std::vector<std::int32_t> values;
    } ranges[] = {
        {-10, 10, {-7, -10, -7, 4, -9, 2, 10, -8}},
        {10, -10, {-7, -10, -7, 4, -9, 2, 10, -8}},
        {5, 5, {5, 5, 5, 5}},
        // The full range: a 32-bit span would be 0 (a division by zero).
        {INT32_MIN, INT32_MAX, {-1549580822, -1689188090, -368028086, -1483931472}},
        {INT32_MAX, INT32_MIN, {-1549580822, -1689188090, -368028086, -1483931472}},
    };
    for (const auto& c : ranges) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        QzRandom r;
        for (std::int32_t want : c.values) {
            EXPECT_EQ(want, r.RangeInt(c.a, c.b));
        }
    }
    QzRandom a, b;
    EXPECT_EQ(a.NextFloat() * 4.0f + 2.0f, b.RangeFloat(6.0f, 2.0f));
}

TEST(QzRandom, NeverDrawsANegativeWord) {
    for (std::int32_t seed : {0, 1, -7, 123456789, INT32_MIN, INT32_MAX}) {
        QzRandom r;
        r.ReInit(seed);
        for (int i = 0; i < 100000; ++i) {
            ASSERT_GE(r.Next(), 0) << "seed " << seed << " draw " << i;
        }
    }
}

}  // namespace
