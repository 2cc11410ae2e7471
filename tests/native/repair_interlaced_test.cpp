// The repair of interlaced frames (RepairSettings::interlaced), at every kernel level, on
// pictures whose two fields differ as two moments do: a dropout continued on the next line of
// its field is repaired, which the field alone sees as a streak two rows high; a dropout where
// the picture moved between the fields takes its own field's rows; and combing, and a thin
// line one row high in each field, stay as they are.
#include "plane_picture.h"
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace torvane;

constexpr int kWidth = 77, kHeight = 16;

using test::Picture;

std::vector<uint8_t> Plane(const Picture &value) {
    return test::PlaneOf(kWidth, kHeight, value);
}

// One frame filtered whole (interlaced false) or as interlaced; by field: each field a frame
// of its own, as a host filters field by field.
enum class View { WholeFrame, Interlaced, ByField };

// still: the frames before and after given, the same picture as `in`.
std::vector<uint8_t> Filtered(const std::vector<uint8_t> &in, CpuLevel level, View view,
                              const std::vector<uint8_t> *still = nullptr) {
    FilterOptions options;
    options.mode = Mode::Repair;
    options.maxLevel = level;
    options.threads = 1;
    options.repair.interlaced = view == View::Interlaced;
    NativeFilter filter(options);
    std::vector<uint8_t> out(in.size());
    const int fields = view == View::ByField ? 2 : 1;
    for (int field = 0; field < fields; ++field) {
        const PlaneFrame frame{in.data() + field * kWidth,  kWidth * fields,
                               out.data() + field * kWidth, kWidth * fields,
                               kWidth,                      (kHeight - field + fields - 1) / fields,
                               8};
        NeighbourFrames around;
        if (still != nullptr) {
            const uint8_t *rows = still->data() + field * kWidth;
            around = {rows, kWidth * fields, rows, kWidth * fields};
        }
        EXPECT_TRUE(filter.FilterPlane(frame, 0, around));
    }
    return out;
}

constexpr CpuLevel kLevels[] = {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2};

// A smooth picture whose odd rows (the second field) lie `apart` levels above the even rows.
Picture Fields(int apart) {
    return [apart](int x, int y) { return 90 + x / 3 + 2 * y + (y % 2 == 1 ? apart : 0); };
}

bool OnDropout(int x) {
    return x >= 20 && x < 60;
}

// The largest difference from the clean picture over the given rows.
int WorstOff(const std::vector<uint8_t> &out, const std::vector<uint8_t> &clean,
             std::initializer_list<int> rows) {
    int worst = 0;
    for (const int y : rows) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            worst = std::max(worst, std::abs(int(out[i]) - int(clean[i])));
        }
    }
    return worst;
}

TEST(RepairInterlaced, ADropoutContinuedOnItsFieldsNextLineIsRepaired) {
    const struct {
        const char *what;
        int fieldsApart, level;
        bool still;
    } cases[] = {
        {"white, fields 6 levels apart", 6, 235, false},
        {"black, fields 6 levels apart", 6, 0, false},
        // A move the other field's values are trusted with only where the frames around show
        // the fields as one picture.
        {"faint, still in the frames around", 2, -1, true},
    };
    for (const auto &c : cases) {
        const Picture picture = Fields(c.fieldsApart);
        const std::vector<uint8_t> clean = Plane(picture);
        const std::vector<uint8_t> damaged = Plane([&](int x, int y) {
            if ((y == 6 || y == 8) && OnDropout(x)) {
                return c.level < 0 ? picture(x, y) + 20 : c.level;
            }
            return picture(x, y);
        });
        for (const CpuLevel level : kLevels) {
            const std::string name = std::string(CpuLevelName(level)) + ": " + c.what;
            const std::vector<uint8_t> *around = c.still ? &clean : nullptr;
            EXPECT_LE(WorstOff(Filtered(damaged, level, View::Interlaced, around), clean, {6, 8}),
                      8)
                << name;
            // Without the frames around, by field it is a streak two rows high, which the
            // spatial rule leaves (with still frames around, their first test takes it).
            if (!c.still) {
                EXPECT_GE(WorstOff(Filtered(damaged, level, View::ByField, around), clean, {6, 8}),
                          20)
                    << name << ": by field it is a streak two rows high";
            }
        }
    }
}

TEST(RepairInterlaced, WhereThePictureMovedBetweenTheFieldsADropoutTakesItsOwnFieldsRows) {
    const std::vector<uint8_t> clean = Plane(Fields(60));
    for (const int level : {235, 0}) {
        const std::vector<uint8_t> damaged = Plane([level](int x, int y) {
            return y == 6 && OnDropout(x) ? level : Fields(60)(x, y);
        });
        for (const CpuLevel cpu : kLevels) {
            const std::string name = std::string(CpuLevelName(cpu)) + ", dropout " +
                                     std::to_string(level);
            EXPECT_LE(WorstOff(Filtered(damaged, cpu, View::Interlaced), clean, {6}), 8) << name;
            EXPECT_GT(WorstOff(Filtered(damaged, cpu, View::WholeFrame), clean, {6}), 30)
                << name << ": the whole frame takes the other field's rows";
        }
    }
}

TEST(RepairInterlaced, CombingAndAThinLineOneRowHighInEachFieldStay) {
    const struct {
        const char *what;
        Picture picture;
    } cases[] = {
        {"fields 40 levels apart", Fields(40)},
        {"fields 40 levels apart the other way", Fields(-40)},
        {"a line on rows 6 and 7", [](int x, int y) {
             return (y == 6 || y == 7) && OnDropout(x) ? 200 : Fields(0)(x, y);
         }},
    };
    for (const CpuLevel level : kLevels) {
        for (const auto &c : cases) {
            const std::vector<uint8_t> clean = Plane(c.picture);
            EXPECT_EQ(Filtered(clean, level, View::Interlaced), clean)
                << CpuLevelName(level) << ": " << c.what;
        }
    }
}

} // namespace
