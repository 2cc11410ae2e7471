/*
 * Writes a packed RGB picture to a PNG file through libpng and hands its error text back on
 * failure.
 */
#include "png_file.h"

#include <png.h>

bool WriteRgbPng(const std::string &path, const RgbImage &image, std::string &error) {
    // libpng's simplified interface: no setjmp/longjmp across our frames.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    // The stride counts samples, three per pixel without padding; being positive, it means the top
    // row comes first.
    const int rowBytes = image.width * 3;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.bytes.data(), rowBytes, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
