// The repair mode's joint rule for YUV: a chroma sample keeps the filter's change only where
// a luma sample at its place changed too, or stands out and is repaired with it; everywhere
// else it goes back to its value before.
// Its place follows the subsampling (the last column or row of an odd size covers what is
// left of the luma plane) and, for Cb and Cr pairs in one plane, the pair.
#include "torvane/chroma_with_luma.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace torvane;

using Places = std::set<std::pair<int, int>>; // (x, y)

// A plane of width x height samples of 1 or 2 bytes, rows 3 bytes apart beyond a row.
struct Plane {
    int width, height, bitDepth;
    ptrdiff_t stride;
    std::vector<uint8_t> bytes;

    Plane(int w, int h, int depth, int value)
        : width(w), height(h), bitDepth(depth), stride(ptrdiff_t(w) * Bytes() + (depth > 8 ? 4 : 3)),
          bytes(size_t(stride) * size_t(h)) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Set(x, y, value);
            }
        }
    }
    int Bytes() const { return bitDepth > 8 ? 2 : 1; }
    void Set(int x, int y, int value) {
        uint8_t *at = &bytes[size_t(y) * size_t(stride) + size_t(x) * size_t(Bytes())];
        if (Bytes() == 1) {
            *at = uint8_t(value);
        } else {
            const uint16_t word = uint16_t(value);
            std::memcpy(at, &word, 2);
        }
    }
    int Get(int x, int y) const {
        const uint8_t *at = &bytes[size_t(y) * size_t(stride) + size_t(x) * size_t(Bytes())];
        if (Bytes() == 1) {
            return *at;
        }
        uint16_t word;
        std::memcpy(&word, at, 2);
        return word;
    }
};

TEST(ChromaWithLuma, ChromaKeepsItsChangeOnlyWhereLumaAtItsPlaceChanged) {
    const struct {
        const char *what;
        int lumaWidth, lumaHeight, chromaWidth, chromaHeight, shiftX, shiftY, interleave, bitDepth;
        Places lumaChanged, chromaKept;
    } cases[] = {
        {"4:2:0, one luma sample of four", 6, 4, 3, 2, 1, 1, 1, 8, {{3, 2}}, {{1, 1}}},
        {"4:2:2, odd width: the last column covers one luma column", 5, 3, 3, 3, 1, 0, 1, 8,
         {{4, 0}, {1, 2}}, {{2, 0}, {0, 2}}},
        {"4:2:0, odd height: the last row covers one luma row", 4, 3, 2, 2, 1, 1, 1, 8,
         {{0, 2}}, {{0, 1}}},
        {"4:4:4, 10 bits", 4, 4, 4, 4, 0, 0, 1, 10, {{2, 3}, {0, 0}}, {{2, 3}, {0, 0}}},
        {"Cb and Cr pairs, 4:2:0: both of a pair", 4, 4, 4, 2, 1, 1, 2, 8, {{1, 1}},
         {{0, 0}, {1, 0}}},
        {"Cb and Cr pairs of 16 bits", 4, 4, 4, 2, 1, 1, 2, 16, {{3, 2}}, {{2, 1}, {3, 1}}},
        {"luma unchanged: chroma as it was", 6, 4, 3, 2, 1, 1, 1, 8, {}, {}},
    };
    for (const auto &c : cases) {
        Plane lumaBefore(c.lumaWidth, c.lumaHeight, c.bitDepth, 60);
        Plane lumaAfter = lumaBefore;
        for (const auto &[x, y] : c.lumaChanged) {
            lumaAfter.Set(x, y, 61);
        }
        const Plane chromaBefore(c.chromaWidth, c.chromaHeight, c.bitDepth, 100);
        Plane chromaAfter(c.chromaWidth, c.chromaHeight, c.bitDepth, 90); // every sample changed
        const LumaChange luma{lumaBefore.bytes.data(), lumaBefore.stride, lumaAfter.bytes.data(),
                              lumaAfter.stride,        c.lumaWidth,       c.lumaHeight,
                              c.bitDepth};
        ChromaChange chroma{chromaBefore.bytes.data(), chromaBefore.stride, chromaAfter.bytes.data(),
                            chromaAfter.stride,        c.chromaWidth,       c.chromaHeight,
                            c.bitDepth};
        chroma.shiftX = c.shiftX;
        chroma.shiftY = c.shiftY;
        chroma.interleave = c.interleave;
        ASSERT_TRUE(KeepChromaWithLuma(luma, chroma)) << c.what;
        for (int y = 0; y < c.chromaHeight; ++y) {
            for (int x = 0; x < c.chromaWidth; ++x) {
                EXPECT_EQ(chromaAfter.Get(x, y), c.chromaKept.count({x, y}) ? 90 : 100)
                    << c.what << ", chroma x " << x << " y " << y;
            }
        }
    }
}

// Where the luma at a changed chroma sample's place did not change but stands out of the luma
// rows above and below it (those of its field, by field) by the minimum height or more, it is
// repaired with the chroma: clamped into their range, and the chroma keeps its change.
TEST(ChromaWithLuma, LumaThatStandsOutAtThePlaceIsRepairedWithTheChroma) {
    const struct {
        const char *what;
        int fieldRows;
        std::set<int> bumpedRows; // luma rows whose column 2 is raised (or lowered) by bump
        int bump;
        bool repaired;
    } cases[] = {
        {"3 levels above, the minimum height", 1, {2}, 3, true},
        {"5 levels below", 1, {2}, -5, true},
        {"2 levels above: below the minimum height", 1, {2}, 2, false},
        {"two rows high: neither stands out of its neighbours", 1, {2, 3}, 3, false},
        {"two rows of a frame, one of each field, by field", 2, {2, 3}, 3, true},
    };
    for (const auto &c : cases) {
        Plane lumaBefore(4, 6, 8, 60);
        for (const int y : c.bumpedRows) {
            lumaBefore.Set(2, y, 60 + c.bump);
        }
        Plane lumaAfter = lumaBefore;
        const Plane chromaBefore(2, 3, 8, 100);
        Plane chromaAfter(2, 3, 8, 90);
        LumaChange luma{lumaBefore.bytes.data(), lumaBefore.stride, lumaAfter.bytes.data(),
                        lumaAfter.stride,        4,                 6,
                        8};
        luma.fieldRows = c.fieldRows;
        luma.minHeight = 3;
        ChromaChange chroma{chromaBefore.bytes.data(), chromaBefore.stride, chromaAfter.bytes.data(),
                            chromaAfter.stride,        2,                   3,
                            8};
        chroma.shiftX = chroma.shiftY = 1;
        ASSERT_TRUE(KeepChromaWithLuma(luma, chroma)) << c.what;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 2; ++x) {
                const bool kept = c.repaired && x == 1 && y == 1;
                EXPECT_EQ(chromaAfter.Get(x, y), kept ? 90 : 100) << c.what << ", chroma x " << x << " y " << y;
            }
        }
        for (const int y : c.bumpedRows) {
            EXPECT_EQ(lumaAfter.Get(2, y), c.repaired ? 60 : 60 + c.bump) << c.what << ", luma row " << y;
        }
    }
}

TEST(ChromaWithLuma, PlanesItCannotTakeAreRefusedWritingNothing) {
    const Plane luma(4, 4, 8, 60);
    const Plane before(2, 2, 8, 100);
    Plane lumaAfter = luma;
    const LumaChange good{luma.bytes.data(), luma.stride, lumaAfter.bytes.data(), lumaAfter.stride,
                          4,                 4,           8};
    const struct {
        const char *what;
        int bitDepth, shiftX, interleave;
        ptrdiff_t stride;
        bool nullLuma;
        int fieldRows, minHeight;
    } cases[] = {
        {"bit depth 7", 7, 1, 1, before.stride, false, 1, 3},
        {"shift 5", 8, 5, 1, before.stride, false, 1, 3},
        {"interleave 3", 8, 1, 3, before.stride, false, 1, 3},
        {"stride below a row", 8, 1, 1, 1, false, 1, 3},
        {"no luma", 8, 1, 1, before.stride, true, 1, 3},
        {"three field rows", 8, 1, 1, before.stride, false, 3, 3},
        {"minimum height 0", 8, 1, 1, before.stride, false, 1, 0},
    };
    for (const auto &c : cases) {
        Plane after(2, 2, 8, 90);
        LumaChange lumaChange = good;
        if (c.nullLuma) {
            lumaChange.before = nullptr;
        }
        lumaChange.fieldRows = c.fieldRows;
        lumaChange.minHeight = c.minHeight;
        ChromaChange chroma{before.bytes.data(), before.stride, after.bytes.data(), c.stride,
                            2,                   2,             c.bitDepth};
        chroma.shiftX = c.shiftX;
        chroma.shiftY = 1;
        chroma.interleave = c.interleave;
        EXPECT_FALSE(KeepChromaWithLuma(lumaChange, chroma)) << c.what;
        EXPECT_EQ(after.bytes, Plane(2, 2, 8, 90).bytes) << c.what << ": written";
    }
}

} // namespace
