#pragma once
// An RGB picture written as an 8-bit PNG file.
#include "before_after_image.h"

#include <string>

// False with `error` set when the file cannot be written.
bool WriteRgbPng(const std::string &path, const RgbImage &image, std::string &error);
