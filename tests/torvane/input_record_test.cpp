// A batch record keeps the mode and the field choice as numbers: the numbers the records of
// existing archives hold must still mean what they meant, or every rerun makes again what
// those archives made.
#include "batch/input_record.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace torvane::video_tool;

namespace {

TEST(InputRecord, KeepsTheStoredNumbersOfModeAndFields) {
    std::string input = ::testing::TempDir() + "record_input.XXXXXX";
    const int fd = mkstemp(input.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "frames", 6), 6);
    close(fd);
    // The numbers as records written before hold them.
    const struct {
        torvane::Mode mode;
        torvane::FieldChoice fields;
        int storedMode, storedFields;
    } cases[] = {
        {torvane::Mode::Open, torvane::FieldChoice::Auto, 0, 0},
        {torvane::Mode::Closed, torvane::FieldChoice::On, 1, 1},
        {torvane::Mode::Repair, torvane::FieldChoice::Off, 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storedMode);
        ToolOptions options;
        options.mode = c.mode;
        options.fields = c.fields;
        const nlohmann::json record =
            nlohmann::json::parse(batch::MakeRecord(input, options, false, false));
        EXPECT_EQ(record["options"]["mode"], c.storedMode);
        EXPECT_EQ(record["options"]["fields"], c.storedFields);
    }
    std::remove(input.c_str());
}

} // namespace
