/*
 * Checks WriteRgbPng by reading its file back through libpng's simplified API, and by naming a
 * folder that does not exist.
 */
#include "png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

TEST(PngFile, WritesAnRgbPictureThatReadsBackTheSame) {
    RgbImage image;
    image.width = 7;
    image.height = 3;
    for (int i = 0; i < 7 * 3 * 3; ++i) {
        // Multiplying by 37 and keeping the low byte gives 63 distinct values, so swapped channels
        // or shifted rows would show.
        image.bytes.push_back(uint8_t(i * 37));
    }
    char path[] = "/tmp/vt_png_file_test_XXXXXX";
    // mkstemp creates the file to reserve a unique name; the descriptor is closed because the
    // writer takes a path.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);

    std::string error;
    ASSERT_TRUE(WriteRgbPng(path, image, error)) << error;

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, path)) << read.message;
    EXPECT_EQ(read.width, 7u);
    EXPECT_EQ(read.height, 3u);
    // The format must be set before PNG_IMAGE_SIZE, which uses it to get 7 x 3 x 3 = 63 bytes.
    read.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << read.message;
    EXPECT_EQ(pixels, image.bytes);
    std::remove(path);
}

TEST(PngFile, ReportsAFileThatCannotBeWritten) {
    RgbImage image;
    image.width = image.height = 1;
    image.bytes = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(WriteRgbPng("/nonexistent-folder/picture.png", image, error));
    EXPECT_NE(error.find("/nonexistent-folder/picture.png"), std::string::npos) << error;
}

} // namespace
